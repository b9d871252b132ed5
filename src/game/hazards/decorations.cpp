/*
 * Spins an object steadily, and shows a row of visual effects one at a time as the arrow keys step
 * through it. At start the showcase stores each object's effect in a second vector with the same
 * indices, so one number reaches both. Key presses lead to one step that closes the old entry
 * before it opens the new one. The list must keep its size after start, because the second vector
 * is sized only there.
 */
#include "game/hazards/decorations.h"

#include "platform/world.h"

// Scaled by frame time, so the frame rate does not matter: at 10 degrees per second a frame of
// 0.02 s turns 0.2 degrees.
void ConstantRotation::on_update() { object().transform().rotate({0, rotationSpeed * world().frame_time(), 0}); }

void ConstantRotation::register_type(pb::Registry& registry) {
    registry.add<ConstantRotation>("ConstantRotation").field("rotationSpeed", &ConstantRotation::rotationSpeed);
}

bool EffectManager::valid(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < effects.size();
}

void EffectManager::on_start() {
    // Filled with nulls first, so an empty slot in the list keeps a null here and the indices
    // still match.
    vfxs.assign(effects.size(), nullptr);
    for (std::size_t i = 0; i < effects.size(); ++i) {
        if (!effects[i]) continue;
        effects[i]->set_active(false);
        vfxs[i] = effects[i]->effect();
    }
    // Shown, not started: its effect plays only once stepped to.
    if (valid(currentEffect) && effects[currentEffect]) effects[currentEffect]->set_active(true);
}

void EffectManager::step_to(int next) {
    const auto at = static_cast<std::size_t>(currentEffect);
    if (valid(currentEffect)) {
        if (vfxs[at]) vfxs[at]->stop();
        if (effects[at]) effects[at]->set_active(false);
    }
    currentEffect = next;
    if (!valid(currentEffect)) return;
    const auto to = static_cast<std::size_t>(currentEffect);
    if (effects[to]) effects[to]->set_active(true);
    if (vfxs[to]) vfxs[to]->play();
}

void EffectManager::on_update() {
    const pb::Input& input = world().input();
    if (input.went_down(pb::Key::left) && currentEffect >= 1) step_to(currentEffect - 1);
    // Adding 1 on the left avoids size - 1, which would wrap round for an empty list. With three
    // effects, index 1 may step to 2, and 2 stays.
    if (input.went_down(pb::Key::right) && static_cast<std::size_t>(currentEffect) + 1 < effects.size())
        step_to(currentEffect + 1);
}

void EffectManager::register_type(pb::Registry& registry) {
    registry.add<EffectManager>("EffectManager").field("effects", &EffectManager::effects);
}
