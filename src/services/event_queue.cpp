/*
 * Keeps delayed actions until the caller's clock reaches them; those posted before the first pump
 * wait apart, as there is no time yet to add their delay to.
 */
#include "services/event_queue.h"

#include <utility>

namespace pb_services {

void EventQueue::post(double delay_seconds, std::function<void()> action) {
    const double delay = delay_seconds > 0 ? delay_seconds : 0;
    if (started_) queue_.push(now_ + delay, std::move(action));
    else before_start_.emplace_back(delay, std::move(action));
}

void EventQueue::pump(double now_seconds) {
    if (!started_ || now_seconds > now_) now_ = now_seconds;
    if (!started_) {
        started_ = true;
        // With a first pump at 12, a delay of 0.5 comes due at 12.5.
        for (auto& [delay, action] : before_start_) queue_.push(now_ + delay, std::move(action));
        before_start_.clear();
    }
    queue_.run_due(now_ + epsilon, [](std::function<void()>& action) {
        // Moved out first: an action may post, which would move the storage under it.
        const std::function<void()> run = std::move(action);
        if (run) run();
    });
}

}  // namespace pb_services
