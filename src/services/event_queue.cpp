#include "services/event_queue.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace pb_services {

void EventQueue::post(double delay_seconds, std::function<void()> action) {
    Event event;
    event.delay = delay_seconds > 0 ? delay_seconds : 0;
    if (started_) event.due = now_ + event.delay;
    event.sequence = next_sequence_++;
    event.action = std::move(action);
    events_.push_back(std::move(event));
}

void EventQueue::pump(double now_seconds) {
    if (!started_ || now_seconds > now_) now_ = now_seconds;
    if (!started_) {
        started_ = true;
        for (Event& event : events_) event.due = now_ + event.delay;
    }

    const std::uint64_t posted_before = next_sequence_;
    std::vector<Event> due;
    auto keep_end = std::stable_partition(events_.begin(), events_.end(), [&](const Event& event) {
        return !(event.sequence < posted_before && *event.due <= now_ + epsilon);
    });
    std::move(keep_end, events_.end(), std::back_inserter(due));
    events_.erase(keep_end, events_.end());
    std::stable_sort(due.begin(), due.end(), [](const Event& a, const Event& b) {
        if (*a.due != *b.due) return *a.due < *b.due;
        return a.sequence < b.sequence;
    });

    // Taken out of the queue first: an action may post, which would move the storage under us.
    for (Event& event : due) {
        if (event.action) event.action();
    }
}

}  // namespace pb_services
