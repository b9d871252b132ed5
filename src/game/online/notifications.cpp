/*
 * Subscribes to push events at start and schedules a local reminder at quit. The two components
 * share no state; each takes its service from the world and does nothing where that service is
 * absent.
 */
#include "game/online/notifications.h"

#include <string>

#include "platform/log.h"
#include "platform/world.h"

namespace {

constexpr const char* channel_id = "channel_id";
constexpr int reminder_minutes = 100;

}  // namespace

void anlik_bildirim::on_start() {
    pb::PushClient* push = world().services().push;
    if (!push) return;
    // The handlers are static functions, so the push client holds no pointer to a component that
    // may be gone when an event arrives.
    push->on_token(&anlik_bildirim::OnTokenReceived);
    push->on_message(&anlik_bildirim::OnMessageReceived);
}

void anlik_bildirim::OnTokenReceived(const void*, const pb::TokenEvent&) { pb::debug_log("Received reg toke:"); }

// The log escapes control characters, so any sender text stays on one line.
void anlik_bildirim::OnMessageReceived(const void*, const pb::MessageEvent& message) {
    pb::debug_log("Received a new message from:" + message.from);
}

void anlik_bildirim::register_type(pb::Registry& registry) { registry.add<anlik_bildirim>("anlik_bildirim"); }

void bildirim::on_application_quit() {
    pb::NotificationScheduler* scheduler = world().services().notifications;
    if (!scheduler) return;
    pb::NotificationChannel channel;
    channel.id = channel_id;
    channel.name = "Default Channel";
    channel.description = "Generic notifications";
    channel.importance = 3;
    // The channel is registered before the reminder is sent, since Android does not show a
    // notification whose channel does not exist.
    scheduler->register_channel(channel);

    pb::Notification reminder;
    reminder.title = "Pitchburst";
    reminder.text = "Come on big star! Training Time. You have to rise up the league";
    reminder.large_icon = "icon_1";
    // Counted from the moment of quitting: leaving at 18:00 sets the reminder for 19:40.
    reminder.fire_time = world().local_now().plus_minutes(reminder_minutes);
    // Earlier reminders stay: each quit adds one.
    (void)scheduler->send(reminder, channel_id);
}

void bildirim::register_type(pb::Registry& registry) { registry.add<bildirim>("bildirim"); }
