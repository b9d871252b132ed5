// The goalkeeper's motion: every keeper of a scene slides at one shared speed.
#pragma once

#include "platform/registry.h"

// Slides `kaleci` along its own x axis at the shared speed and reverses it at a "kaleci" marker;
// since the speed is shared, one keeper's marker turns every keeper.
class kaleci_2 : public pb::Behaviour {
public:
    // Shared by every keeper; 0 until a goal handler sets it, and kept from scene to scene.
    static inline thread_local float kaleci_hiz = 0;

    pb::GameObject* kaleci = nullptr;
    pb::Animator* anim = nullptr;

    void on_start() override;
    void on_update() override;
    void on_collision_begin(pb::GameObject& other) override;

    static void register_type(pb::Registry& registry);
};
