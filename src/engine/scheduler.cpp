#include "engine/scheduler.h"

#include <algorithm>

namespace pb_engine {

void Scheduler::schedule(pb::Behaviour& owner, Key key, Thunk thunk, double delay) {
    const double now = now_ ? *now_ : 0.0;
    heap_.push_back({now + std::max(0.0, delay), next_seq_++, &owner, key, thunk});
    std::push_heap(heap_.begin(), heap_.end(), later);
}

void Scheduler::cancel(const pb::Behaviour& owner, const Key& key) {
    for (Entry& e : heap_)
        if (e.owner == &owner && e.key == key) e.owner = nullptr;
}

void Scheduler::drop_owner(const pb::Behaviour& owner) {
    for (Entry& e : heap_)
        if (e.owner == &owner) e.owner = nullptr;
}

void Scheduler::run_due() {
    // The clock sums float frame times; a call due "after 0.3 s" must not slip a frame on rounding.
    const double now = (now_ ? *now_ : 0.0) + 1e-6;
    const std::uint64_t horizon = next_seq_;
    // A call scheduled during this pass is due no earlier than now, so it sorts after every older
    // call that is due: stopping at the first one leaves it, and all it precedes, for the next pass.
    while (!heap_.empty() && heap_.front().due <= now && heap_.front().seq < horizon) {
        std::pop_heap(heap_.begin(), heap_.end(), later);
        Entry e = heap_.back();
        heap_.pop_back();
        if (e.owner) e.thunk(*e.owner, e.key);
    }
}

std::size_t Scheduler::pending() const {
    return static_cast<std::size_t>(std::count_if(heap_.begin(), heap_.end(), [](const Entry& e) { return e.owner; }));
}

}  // namespace pb_engine
