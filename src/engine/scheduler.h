// Delayed calls of behaviours' own methods, on the clock of scaled game time, in the order of
// base/due_queue.h (the services' events keep the same order on real time).
#pragma once

#include <cstddef>

#include "base/due_queue.h"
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
    void clear() { calls_.clear(); }
    // Runs every call due at or before the current game time.
    void run_due();
    [[nodiscard]] std::size_t pending() const;

private:
    struct Call {
        pb::Behaviour* owner;  // null once cancelled
        Key key;
        Thunk thunk;
    };

    pb_base::DueQueue<Call> calls_;
    const double* now_ = nullptr;
};

}  // namespace pb_engine
