// The one place where the local services let time pass: events wait here until their caller's pump,
// in the order of base/due_queue.h, on real time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "base/due_queue.h"

namespace pb_services {

class EventQueue {
public:
    // Due `delay_seconds` after the last pump; before any pump, the delay starts at the first one,
    // so a delay always measures real time the caller has seen.
    void post(double delay_seconds, std::function<void()> action);

    // Runs, in due order (ties in posting order), every event that is due at `now_seconds` and was
    // posted before this pump began: an event posted by an action waits for a later pump.
    void pump(double now_seconds);

    // The time of the last pump (never decreasing), 0 before the first.
    [[nodiscard]] double now() const { return now_; }
    [[nodiscard]] bool started() const { return started_; }
    [[nodiscard]] std::size_t pending() const { return before_start_.size() + queue_.size(); }

    // Tolerance for comparing sums of seconds, so 0.1 + 0.5 counts as due at 0.6.
    static constexpr double epsilon = 1e-9;

private:
    // Posted before the first pump: their delays start at it.
    std::vector<std::pair<double, std::function<void()>>> before_start_;
    pb_base::DueQueue<std::function<void()>> queue_;
    double now_ = 0;
    bool started_ = false;
};

}  // namespace pb_services
