// Delayed calls of behaviours' own methods, on the clock of scaled game time.
// Calls run by due time; calls due together run in the order they were scheduled. A pass runs only
// calls scheduled before it began, so a call that schedules another with no delay never loops.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/object.h"

namespace pb_engine {

class Scheduler {
public:
    using Key = pb::Behaviour::MethodKey;
    using Thunk = void (*)(pb::Behaviour&, const Key&);

    void set_clock(const double* game_time) { now_ = game_time; }
    void schedule(pb::Behaviour& owner, Key key, Thunk thunk, double delay);
    void cancel(const pb::Behaviour& owner, const Key& key);
    // Drops every pending call of these behaviours (their object or scene is going away).
    void drop_owner(const pb::Behaviour& owner);
    void clear() { heap_.clear(); }
    // Runs every call due at or before the current game time.
    void run_due();
    [[nodiscard]] std::size_t pending() const;

private:
    struct Entry {
        double due;
        std::uint64_t seq;
        pb::Behaviour* owner;
        Key key;
        Thunk thunk;
    };
    static bool later(const Entry& a, const Entry& b) { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }

    std::vector<Entry> heap_;  // min-heap on (due, seq); cancelled entries have owner == nullptr
    std::uint64_t next_seq_ = 0;
    const double* now_ = nullptr;
};

}  // namespace pb_engine
