// The one ordering of things that fall due in time, shared by the delayed calls of behaviours
// (on scaled game time) and the events of the local services (on real time):
// by due time, ties in the order they were queued; a pass runs only what was queued before it
// began, so an entry that queues another with no delay never loops, and one queued during a pass
// waits for the next even when it is due at once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace pb_base {

template <class Item>
class DueQueue {
public:
    void push(double due, Item item) {
        heap_.push_back({due, next_seq_++, std::move(item)});
        std::push_heap(heap_.begin(), heap_.end(), later);
    }

    // Calls `run(item)` for every entry due at or before `now` that was queued before this call.
    // `run` may push: what it pushes waits for the next pass.
    template <class Run>
    void run_due(double now, Run&& run) {
        const std::uint64_t horizon = next_seq_;
        while (!heap_.empty() && heap_.front().due <= now) {
            std::pop_heap(heap_.begin(), heap_.end(), later);
            Entry e = std::move(heap_.back());
            heap_.pop_back();
            if (e.seq >= horizon) {
                held_.push_back(std::move(e));  // still visible to for_each, e.g. to be cancelled
                continue;
            }
            run(e.item);
        }
        for (Entry& e : held_) {
            heap_.push_back(std::move(e));
            std::push_heap(heap_.begin(), heap_.end(), later);
        }
        held_.clear();
    }

    // Visits every waiting item, e.g. to mark some as cancelled.
    template <class Visit>
    void for_each(Visit&& visit) {
        for (Entry& e : heap_) visit(e.item);
        for (Entry& e : held_) visit(e.item);
    }
    template <class Pred>
    [[nodiscard]] std::size_t count_if(Pred&& pred) const {
        auto test = [&](const Entry& e) { return pred(e.item); };
        return static_cast<std::size_t>(std::count_if(heap_.begin(), heap_.end(), test) +
                                        std::count_if(held_.begin(), held_.end(), test));
    }
    [[nodiscard]] std::size_t size() const { return heap_.size() + held_.size(); }
    void clear() {
        heap_.clear();
        held_.clear();
    }

private:
    struct Entry {
        double due;
        std::uint64_t seq;
        Item item;
    };
    static bool later(const Entry& a, const Entry& b) { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }

    std::vector<Entry> heap_;  // a min-heap on (due, seq)
    std::vector<Entry> held_;  // due during a pass, but queued in it: back into the heap after
    std::uint64_t next_seq_ = 0;
};

}  // namespace pb_base
