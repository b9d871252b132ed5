// The follow camera and the shot zone.
#pragma once

#include "platform/registry.h"

// Keeps the course camera at its starting offset from the runner, in world axes, moving only in
// physics steps; its rotation is never touched.
class kamera_hareket : public pb::Behaviour {
public:
    pb::GameObject* player = nullptr;
    pb::Vec3 mesafe{};

    void on_start() override;
    void on_physics_step() override;

    static void register_type(pb::Registry& registry);
};

// The shot zone: the runner's entry switches on the shot camera and hides play and pause; any
// other object's entry shows them again.
class sut : public pb::Behaviour {
public:
    pb::Camera* cam = nullptr;
    pb::GameObject* play_bt = nullptr;
    pb::GameObject* pause_bt = nullptr;

    void on_start() override;
    void on_trigger_enter(pb::GameObject& other) override;

    static void register_type(pb::Registry& registry);
};
