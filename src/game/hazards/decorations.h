// Two scene decorations: a steady spin and a showcase of visual effects stepped by the arrow keys.
#pragma once

#include <vector>

#include "platform/registry.h"

// Spins its object about its own up axis.
class ConstantRotation : public pb::Behaviour {
public:
    float rotationSpeed = 10;  // degrees per second

    void on_update() override;

    static void register_type(pb::Registry& registry);
};

// Shows one effect of `effects` at a time; Left and Right step through them without wrapping.
class EffectManager : public pb::Behaviour {
public:
    std::vector<pb::GameObject*> effects;
    int currentEffect = 0;

    void on_start() override;
    void on_update() override;

    static void register_type(pb::Registry& registry);

private:
    void step_to(int next);
    [[nodiscard]] bool valid(int index) const;

    std::vector<pb::Effect*> vfxs;
};
