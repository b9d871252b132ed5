#include "game/run/hareket_kure.h"

#include "platform/world.h"

void hareket_küre::zipla() {
    if (isjump || !rb) return;
    rb->add_force({0, jumpforce, 0});
    isjump = true;
}

void hareket_küre::shoot() {
    if (rb) rb->add_force({0, 0, 200});
}

void hareket_küre::on_start() {
    rb = object().rigidbody();
    if (top_2) top_2->set_active(false);
}

void hareket_küre::on_update() {
    if (!rb) return;
    const float dt = world().frame_time();
    // The cap counts every axis, falling included; above it nothing steers and nothing brakes.
    if (rb->velocity().length() <= hareket_hiz) rb->add_force({0, 0, hareket_hiz * yatayhareket * dt});

    // The cross-course speed was tuned as axis x factor x the frame time of a 60 Hz display; a
    // velocity scaled by the measured frame time would make it depend on the refresh rate. The time
    // scale still counts, so a frozen run has no x motion. x is overwritten every frame.
    const pb::Vec3 v = rb->velocity();
    const float cross = world().input().axis("Vertical") * harekethizi_2 * reference_frame_time * world().time_scale();
    rb->set_velocity({cross, v.y, v.z});

    if (world().input().held(pb::Key::space) && !isjump) {
        rb->add_force({0, jumpforce, 0});
        isjump = true;
    }
}

void hareket_küre::on_collision_begin(pb::GameObject& other) {
    if (other.tag() == "Ground") isjump = false;
}

void hareket_küre::on_trigger_enter(pb::GameObject& other) {
    if (other.tag() != "sut") return;
    if (top_2) top_2->set_active(true);
    object().set_active(false);
}

void hareket_küre::register_type(pb::Registry& registry) {
    registry.add<hareket_küre>("hareket_küre")
        .field("jumpforce", &hareket_küre::jumpforce)
        .field("harekethizi_2", &hareket_küre::harekethizi_2)
        .field("top_2", &hareket_küre::top_2)
        .field("hareket_hiz", &hareket_küre::hareket_hiz)
        .action("sag", &hareket_küre::sag)
        .action("sol", &hareket_küre::sol)
        .action("dur", &hareket_küre::dur)
        .action("zipla", &hareket_küre::zipla)
        .action("shoot", &hareket_küre::shoot);
}
