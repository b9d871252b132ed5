// The player's runner: steered along the course (z) by the on-screen buttons, moved across it (x)
// by the "Vertical" axis, jumps until it touches "Ground" again, and hands over to the shot ball
// when it enters the shot zone tagged "sut".
#pragma once

#include "platform/registry.h"

class hareket_küre : public pb::Behaviour {
public:
    // The frame time the cross-course factor `harekethizi_2` was tuned at (a 60 Hz display).
    static constexpr float reference_frame_time = 1.0f / 60.0f;

    pb::Rigidbody* rb = nullptr;
    float yatayhareket = 0;
    float jumpforce = 0;
    bool isjump = false;
    float harekethizi_2 = 0;
    pb::GameObject* top_2 = nullptr;
    float hareket_hiz = 0;

    void sag() { yatayhareket = 1; }
    void sol() { yatayhareket = -1; }
    void dur() { yatayhareket = 0; }
    void zipla();
    void shoot();

    void on_start() override;
    void on_update() override;
    void on_collision_begin(pb::GameObject& other) override;
    void on_trigger_enter(pb::GameObject& other) override;

    static void register_type(pb::Registry& registry);
};
