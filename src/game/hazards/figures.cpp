/*
 * Drives figures by writing integers and triggers to their animators, and moves two of them
 * directly while a key is held. The steered ones read the keys in the physics step and write their
 * integers on every step, so a released key puts its value back to 0 on the next one. Contact with
 * an "engel" fires a trigger instead. The last two types only switch an animator on.
 */
#include "game/hazards/figures.h"

#include "platform/world.h"

namespace {

// A missing animator is skipped here and in fire, so a figure without one still moves.
void set_integer(pb::Animator* anim, const char* name, int value) {
    if (anim) anim->set_integer(name, value);
}

void fire(pb::Animator* anim, const char* trigger) {
    if (anim) anim->set_trigger(trigger);
}

}  // namespace

// ---- hareket ---------------------------------------------------------------------------------------

void hareket::on_physics_step() {
    const pb::Input& input = world().input();
    if (input.held(pb::Key::d)) {
        set_integer(anim, "hareket", 1);
        // A fixed step per physics step, not scaled by time.
        object().transform().translate({0, 0, 0.2f});
    } else {
        set_integer(anim, "hareket", 0);
    }
    if (input.went_down(pb::Key::space)) {
        fire(anim, "jump");
        invoke(&hareket::zaman, 0.1);
    }
}

// Lifts the figure only when Space went down again in the very frame this runs.
void hareket::zaman() {
    if (world().input().went_down(pb::Key::space)) object().transform().translate({0, 1, 0.1f});
}

void hareket::register_type(pb::Registry& registry) {
    registry.add<hareket>("hareket").field("anim", &hareket::anim);
}

// ---- hareket2 --------------------------------------------------------------------------------------

void hareket2::on_physics_step() {
    const pb::Input& input = world().input();
    if (input.held(pb::Key::a)) {
        set_integer(anim, "geri", 1);
        // A fixed distance per physics step, shorter than the forward step of hareket: ten steps
        // go back 0.8 units, where ten of the other go forward 2.
        object().transform().translate({0, 0, -0.08f});
    } else {
        set_integer(anim, "geri", 0);
    }
    // Set apart from the branch above, so the figure can crouch while it walks back as well as
    // while it stands.
    set_integer(anim, "crouch", input.held(pb::Key::c) ? 1 : 0);
}

void hareket2::on_collision_begin(pb::GameObject& other) {
    if (other.tag() != "engel") return;
    fire(anim, "carpma");
    // The same trigger fires again 3 seconds after the contact; engel1 answers the same tag with a
    // single trigger and no repeat.
    invoke(&hareket2::carpısma, 3);
}

void hareket2::carpısma() { fire(anim, "carpma"); }

void hareket2::register_type(pb::Registry& registry) {
    registry.add<hareket2>("hareket2").field("anim", &hareket2::anim);
}

// ---- engel1 ----------------------------------------------------------------------------------------

void engel1::on_collision_begin(pb::GameObject& other) {
    if (other.tag() == "engel") fire(anim, "carpma");
}

void engel1::register_type(pb::Registry& registry) { registry.add<engel1>("engel1").field("anim", &engel1::anim); }

// ---- adam_kosma ------------------------------------------------------------------------------------

void adam_kosma::on_start() { anim = object().animator(); }

void adam_kosma::on_update() {
    // Repeated in every update, so an animator switched off elsewhere comes back on at this
    // figure's next update.
    if (anim) anim->set_enabled(true);
}

// No field is registered for the animator, because start takes it from the figure's own object.
void adam_kosma::register_type(pb::Registry& registry) { registry.add<adam_kosma>("adam_kosma"); }

// ---- büyükfinal ------------------------------------------------------------------------------------

void büyükfinal::on_start() { anim1(); }

void büyükfinal::anim1() {
    if (anim) anim->set_enabled(true);
}

void büyükfinal::register_type(pb::Registry& registry) {
    registry.add<büyükfinal>("büyükfinal").field("anim", &büyükfinal::anim);
}
