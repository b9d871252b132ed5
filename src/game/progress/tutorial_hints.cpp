/*
 * Switches tutorial hints when an object tagged "Player" enters; either target may be null, and a
 * second entry repeats the same states.
 */
#include "game/progress/tutorial_hints.h"

void egitim_ipucu::on_trigger_enter(pb::GameObject& other) {
    if (other.tag() != "Player") return;
    if (gizle) gizle->set_active(false);
    if (goster) goster->set_active(true);
}

void egitim_ipucu::register_type(pb::Registry& registry) {
    registry.add<egitim_ipucu>("egitim_ipucu").field("goster", &egitim_ipucu::goster).field("gizle", &egitim_ipucu::gizle);
}
