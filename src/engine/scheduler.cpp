#include "engine/scheduler.h"

#include <algorithm>

namespace pb_engine {

void Scheduler::schedule(pb::Behaviour& owner, Key key, Thunk thunk, double delay) {
    const double now = now_ ? *now_ : 0.0;
    calls_.push(now + std::max(0.0, delay), Call{&owner, key, thunk});
}

void Scheduler::cancel(const pb::Behaviour& owner, const Key& key) {
    calls_.for_each([&](Call& c) {
        if (c.owner == &owner && c.key == key) c.owner = nullptr;
    });
}

void Scheduler::drop_owner(const pb::Behaviour& owner) {
    calls_.for_each([&](Call& c) {
        if (c.owner == &owner) c.owner = nullptr;
    });
}

void Scheduler::run_due() {
    // The clock sums float frame times; a call due "after 0.3 s" must not slip a frame on rounding.
    const double now = (now_ ? *now_ : 0.0) + 1e-6;
    calls_.run_due(now, [](Call& c) {
        if (c.owner) c.thunk(*c.owner, c.key);
    });
}

std::size_t Scheduler::pending() const {
    return calls_.count_if([](const Call& c) { return c.owner != nullptr; });
}

}  // namespace pb_engine
