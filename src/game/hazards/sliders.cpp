/*
 * Moves platforms, walkers and goalkeepers to and fro with two shared functions: an update slides
 * the chosen object, and a contact with the right tag negates its speed. The direction therefore
 * lives only in the sign of the speed. Platforms and keepers turn on collisions, the two walkers
 * on triggers.
 */
#include "game/hazards/sliders.h"

#include "game/hazards/kaleci.h"
#include "platform/world.h"

namespace pb_game {

// At a speed of 3 a frame of 0.02 s moves the object 0.06 units, and after a reversal -0.06.
void slide(pb::GameObject* moved, float speed, float frame_time) {
    if (moved) moved->transform().translate({speed * frame_time, 0, 0});
}

// The speed comes by reference, so the caller's own variable changes and the next slide uses the
// new sign. A speed of 0 stays 0.
void reverse_at(const pb::GameObject& other, const char* end_tag, float& speed) {
    if (other.tag() == end_tag) speed = -speed;
}

}  // namespace pb_game

// The contact that reverses is always that of the object carrying the component, which may differ
// from the object it moves.

void platform_kaydirma::on_update() { pb_game::slide(platform, platform_hiz, world().frame_time()); }

void platform_kaydirma::on_collision_begin(pb::GameObject& other) {
    pb_game::reverse_at(other, "platform", platform_hiz);
}

void oyuncu_1::on_update() { pb_game::slide(oyuncu_adam, oyuncu_hiz, world().frame_time()); }

void oyuncu_1::on_trigger_enter(pb::GameObject& other) { pb_game::reverse_at(other, "Ground", oyuncu_hiz); }

void oyuncu_1::register_type(pb::Registry& registry) {
    registry.add<oyuncu_1>("oyuncu_1")
        .field("oyuncu_adam", &oyuncu_1::oyuncu_adam)
        .field("oyuncu_hiz", &oyuncu_1::oyuncu_hiz);
}

// Passes its own object, so the one that moves is also the one that meets the markers, and no null
// can reach slide.
void oyuncu_hareket_engel::on_update() { pb_game::slide(&object(), oyuncu_hiz, world().frame_time()); }

void oyuncu_hareket_engel::on_trigger_enter(pb::GameObject& other) {
    pb_game::reverse_at(other, "Ground", oyuncu_hiz);
}

void oyuncu_hareket_engel::register_type(pb::Registry& registry) {
    registry.add<oyuncu_hareket_engel>("oyuncu_hareket_engel").field("oyuncu_hiz", &oyuncu_hareket_engel::oyuncu_hiz);
}

// ---- kaleci_2 --------------------------------------------------------------------------------------

void kaleci_2::on_start() {
    if (anim) anim->set_enabled(true);
}

void kaleci_2::on_update() {
    pb_game::slide(kaleci, kaleci_hiz, world().frame_time());
    if (anim) anim->set_enabled(true);
}

void kaleci_2::on_collision_begin(pb::GameObject& other) { pb_game::reverse_at(other, "kaleci", kaleci_hiz); }

// kaleci_hiz is not among the fields: it is a static shared by the keepers, so a scene cannot give
// one keeper a speed of its own.
void kaleci_2::register_type(pb::Registry& registry) {
    registry.add<kaleci_2>("kaleci_2").field("kaleci", &kaleci_2::kaleci).field("anim", &kaleci_2::anim);
}
