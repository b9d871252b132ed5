// Bars, ropes and swings that turn about their own axes, and the slowly turning sphere.
#pragma once

#include "platform/registry.h"

// Turns its own object about its own z axis, never reversing.
class dönme_engel : public pb::Behaviour {
public:
    float dönme_hiz = 0;

    void on_start() override;
    void on_update() override;

    static void register_type(pb::Registry& registry);

private:
    void turn();
};

// Three rope parts turning about their own y axes, the middle one against the other two; an
// "engel" marker reverses all three.
class ip_hareket : public pb::Behaviour {
public:
    pb::GameObject* ip = nullptr;
    pb::GameObject* ip1 = nullptr;
    pb::GameObject* ip2 = nullptr;
    float platform_hiz = 0;

    void on_update() override;
    void on_trigger_enter(pb::GameObject& other) override;

    static void register_type(pb::Registry& registry);
};

// A swing and its two ropes turning about their own x axes, the same way as ip_hareket.
class salincak : public pb::Behaviour {
public:
    pb::GameObject* salincak_1 = nullptr;
    pb::GameObject* ip1 = nullptr;
    pb::GameObject* ip2 = nullptr;
    float platform_hiz = 0;

    void on_update() override;
    void on_trigger_enter(pb::GameObject& other) override;

    static void register_type(pb::Registry& registry);
};

// Every physics step asks for one degree of turn five seconds later, so it stands still for its
// first five seconds.
class küre : public pb::Behaviour {
public:
    void on_physics_step() override;

    static void register_type(pb::Registry& registry);

private:
    void kure();
};
