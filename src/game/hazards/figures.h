// Figures driven through their animators, two of them also steered by keys.
#pragma once

#include "platform/registry.h"

// Walks forward while D is held and jumps on Space.
class hareket : public pb::Behaviour {
public:
    pb::Animator* anim = nullptr;

    void on_physics_step() override;

    static void register_type(pb::Registry& registry);

private:
    void zaman();
};

// Walks back while A is held, crouches while C is held, and staggers when it hits an "engel".
class hareket2 : public pb::Behaviour {
public:
    pb::Animator* anim = nullptr;

    void on_physics_step() override;
    void on_collision_begin(pb::GameObject& other) override;

    static void register_type(pb::Registry& registry);

private:
    void carpısma();
};

// Staggers when it hits an "engel".
class engel1 : public pb::Behaviour {
public:
    pb::Animator* anim = nullptr;

    void on_collision_begin(pb::GameObject& other) override;

    static void register_type(pb::Registry& registry);
};

// Keeps its own animator running.
class adam_kosma : public pb::Behaviour {
public:
    void on_start() override;
    void on_update() override;

    static void register_type(pb::Registry& registry);

private:
    pb::Animator* anim = nullptr;
};

// Starts the closing ceremony's animation.
class büyükfinal : public pb::Behaviour {
public:
    pb::Animator* anim = nullptr;

    void on_start() override;

    static void register_type(pb::Registry& registry);

private:
    void anim1();
};
