/*
 * Drives the shot ball and the crossing ball by forces on the rigidbodies they look up at start,
 * and registers the launcher classes. The shot ball gets one kick of 650 per `goal()` call, or 500
 * in each frame B is held; the crossing ball is pushed at start, every frame and after a reset.
 */
#include "game/run/balls.h"

#include <iterator>
#include <utility>

#include "platform/world.h"

// ---- gol_vurusu ------------------------------------------------------------------------------------

void gol_vurusu::on_start() {
    rb = object().rigidbody();
    top_ses = object().audio();
}

void gol_vurusu::kick(float force) {
    if (top_ses) top_ses->play();
    // World +z whatever the ball's orientation: forces are in world axes.
    if (rb) rb->add_force({0, 0, force});
}

void gol_vurusu::goal() { kick(650); }

void gol_vurusu::on_update() {
    if (world().input().held(pb::Key::b)) kick(500);
}

void gol_vurusu::register_type(pb::Registry& registry) {
    registry.add<gol_vurusu>("gol_vurusu").action("goal", &gol_vurusu::goal);
}

// ---- top -------------------------------------------------------------------------------------------

void top::push() {
    // The force is scaled by the frame time: a speed of 600 in a frame of 1/60 s pushes with 10.
    if (top1) top1->add_force({atıs_hiz * world().frame_time(), 0, 0});
}

void top::on_start() {
    top1 = object().rigidbody();
    push();
}

void top::on_update() { push(); }

void top::on_trigger_enter(pb::GameObject& other) {
    if (other.tag() != "engel") return;
    // A dynamic body placed by position keeps its velocity.
    object().transform().set_position({6.79f, -8.7907f, 30.48f});
    push();
}

void top::register_type(pb::Registry& registry) {
    registry.add<top>("top").field("atıs_hiz", &top::atıs_hiz);
}

// ---- launchers -------------------------------------------------------------------------------------

namespace pb_game {

namespace {
template <std::size_t... Rows>
void register_rows(pb::Registry& registry, std::index_sequence<Rows...>) {
    (launcher_ball<Rows>::register_type(registry), ...);
}
}  // namespace

// The index sequence is as long as `launcher_rows`, so a new row is registered without a change
// here.
void register_launchers(pb::Registry& registry) {
    register_rows(registry, std::make_index_sequence<std::size(launcher_rows)>{});
}

}  // namespace pb_game
