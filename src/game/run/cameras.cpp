/*
 * Moves the follow camera with the runner and switches to the shot camera in the shot zone.
 * Nothing here turns the shot camera off again after `on_start`.
 */
#include "game/run/cameras.h"

void kamera_hareket::on_start() {
    // Taken once: a camera at z -10 with the runner at 0 keeps -10, so a runner at 50 puts it at
    // 40.
    if (player) mesafe = object().transform().position() - player->transform().position();
}

void kamera_hareket::on_physics_step() {
    if (player) object().transform().set_position(player->transform().position() + mesafe);
}

void kamera_hareket::register_type(pb::Registry& registry) {
    registry.add<kamera_hareket>("kamera_hareket").field("player", &kamera_hareket::player);
}

static void show(pb::GameObject* o, bool on) {
    if (o) o->set_active(on);
}

void sut::on_start() {
    if (cam) cam->set_enabled(false);
    show(play_bt, true);
    show(pause_bt, true);
}

void sut::on_trigger_enter(pb::GameObject& other) {
    if (other.tag() == "Player") {
        if (cam) cam->set_enabled(true);
        show(play_bt, false);
        show(pause_bt, false);
    } else {
        show(play_bt, true);
        show(pause_bt, true);
    }
}

void sut::register_type(pb::Registry& registry) {
    registry.add<sut>("sut").field("cam", &sut::cam).field("play_bt", &sut::play_bt).field("pause_bt", &sut::pause_bt);
}
