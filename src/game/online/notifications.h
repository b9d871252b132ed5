// The phone's notifications: push events noted in the log, and a training reminder at every quit.
#pragma once

#include "platform/registry.h"
#include "platform/services.h"

// Subscribes to the push events at every start; the subscriptions outlive the scene, so the
// handlers touch no component state.
class anlik_bildirim : public pb::Behaviour {
public:
    void on_start() override;

    // The token is a credential: it is neither logged nor kept.
    static void OnTokenReceived(const void* sender, const pb::TokenEvent& token);
    static void OnMessageReceived(const void* sender, const pb::MessageEvent& message);

    static void register_type(pb::Registry& registry);
};

// Schedules one more reminder, 100 minutes ahead in local time, at every quit.
class bildirim : public pb::Behaviour {
public:
    void on_application_quit() override;

    static void register_type(pb::Registry& registry);
};
