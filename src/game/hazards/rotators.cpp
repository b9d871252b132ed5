/*
 * Turns objects by a speed multiplied by the frame time: a single bar about z, ropes about y, a
 * swing about x. The three-part types pass one turn to a shared helper, which negates it for the
 * middle part. Entering an "engel" trigger flips the sign of the speed, so all three parts reverse
 * from the next update on. The sphere instead turns through delayed calls asked for in the physics
 * step.
 */
#include "game/hazards/rotators.h"

#include "platform/world.h"

namespace {

// The outer parts turn by `turn`, the middle one by its opposite.
void turn_three(pb::GameObject* first, pb::GameObject* middle, pb::GameObject* last, pb::Vec3 turn) {
    // Each part is checked by itself, so a missing one does not stop the others. A turn of {0, 2,
    // 0} gives the outer parts 2 degrees and the middle one -2.
    if (first) first->transform().rotate(turn);
    if (middle) middle->transform().rotate(-turn);
    if (last) last->transform().rotate(turn);
}

}  // namespace

// ---- dönme_engel -----------------------------------------------------------------------------------

void dönme_engel::turn() { object().transform().rotate({0, 0, dönme_hiz * world().frame_time()}); }

// Makes one turn at start, on top of those made by the updates.
void dönme_engel::on_start() { turn(); }

void dönme_engel::on_update() { turn(); }

void dönme_engel::register_type(pb::Registry& registry) {
    registry.add<dönme_engel>("dönme_engel").field("dönme_hiz", &dönme_engel::dönme_hiz);
}

// ---- ip_hareket ------------------------------------------------------------------------------------

void ip_hareket::on_update() { turn_three(ip, ip1, ip2, {0, platform_hiz * world().frame_time(), 0}); }

void ip_hareket::on_trigger_enter(pb::GameObject& other) {
    // The flip comes once per entry: 30 becomes -30, and the next marker entered makes it 30
    // again.
    if (other.tag() == "engel") platform_hiz = -platform_hiz;
}

void ip_hareket::register_type(pb::Registry& registry) {
    registry.add<ip_hareket>("ip_hareket")
        .field("ip", &ip_hareket::ip)
        .field("ip1", &ip_hareket::ip1)
        .field("ip2", &ip_hareket::ip2)
        .field("platform_hiz", &ip_hareket::platform_hiz);
}

// ---- salincak --------------------------------------------------------------------------------------

void salincak::on_update() { turn_three(salincak_1, ip1, ip2, {platform_hiz * world().frame_time(), 0, 0}); }

// ip1 is passed as the middle part, so after a flip it still turns against salincak_1 and ip2.
void salincak::on_trigger_enter(pb::GameObject& other) {
    if (other.tag() == "engel") platform_hiz = -platform_hiz;
}

void salincak::register_type(pb::Registry& registry) {
    registry.add<salincak>("salincak")
        .field("salincak_1", &salincak::salincak_1)
        .field("ip1", &salincak::ip1)
        .field("ip2", &salincak::ip2)
        .field("platform_hiz", &salincak::platform_hiz);
}

// ---- küre ------------------------------------------------------------------------------------------

void küre::on_physics_step() { invoke(&küre::kure, 5); }

// One fixed degree per call, not scaled by time; ninety calls make a quarter turn.
void küre::kure() { object().transform().rotate({0, 0, -1}); }

void küre::register_type(pb::Registry& registry) { registry.add<küre>("küre"); }
