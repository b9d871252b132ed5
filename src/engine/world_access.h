// The one door through which a world implementation sets the state that objects and components keep
// behind their public face: ids, the destroyed mark, a behaviour's start, a button's press, a body's
// motion. The engine's classes derive from it; game code has no use for it.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

#include "platform/object.h"

namespace pb {

class WorldAccess {
protected:
    static void set_id(GameObject& o, std::uint32_t id) { o.id_ = id; }
    static void mark_destroyed(GameObject& o) { o.destroyed_ = true; }

    [[nodiscard]] static bool started(const Behaviour& b) { return b.started_; }
    static void mark_started(Behaviour& b) { b.started_ = true; }

    static void set_pressed(Button& b, bool pressed) { b.pressed_ = pressed; }

    // The forces added since the last step, cleared.
    [[nodiscard]] static Vec3 take_force(Rigidbody& rb) {
        const Vec3 f = rb.pending_force_;
        rb.pending_force_ = {};
        return f;
    }
    // A velocity that game code set since the last step, handed over once.
    [[nodiscard]] static bool take_set_velocity(Rigidbody& rb, Vec3* v) {
        if (!rb.velocity_set_) return false;
        rb.velocity_set_ = false;
        *v = rb.velocity_;
        return true;
    }
    [[nodiscard]] static bool take_set_angular_velocity(Rigidbody& rb, Vec3* v) {
        if (!rb.angular_velocity_set_) return false;
        rb.angular_velocity_set_ = false;
        *v = rb.angular_velocity_;
        return true;
    }
    // What `from` holds of its own, into `to`, a fresh object of another world: tag, local pose
    // bit for bit, and a copy of each built-in component with no button bindings (a camera's sight still points
    // into `from`'s world). Parent, active
    // flag and behaviours are the caller's.
    static void copy_object(GameObject& to, const GameObject& from) {
        to.tag_ = from.tag_;
        to.scenery_ = from.scenery_;
        to.transform_.position_ = from.transform_.position_;
        to.transform_.rotation_ = from.transform_.rotation_;
        to.transform_.scale_ = from.transform_.scale_;
        auto copy = [&to](auto& slot, const auto& source) {
            if (!source) return;
            slot = std::make_unique<std::remove_cvref_t<decltype(*source)>>(*source);
            to.adopt(*slot);
        };
        copy(to.collider_, from.collider_);
        copy(to.rigidbody_, from.rigidbody_);
        copy(to.renderer_, from.renderer_);
        copy(to.camera_, from.camera_);
        copy(to.audio_, from.audio_);
        copy(to.animator_, from.animator_);
        copy(to.effect_, from.effect_);
        copy(to.ui_, from.ui_);
        copy(to.button_, from.button_);
        copy(to.image_, from.image_);
        copy(to.text_, from.text_);
        copy(to.figure_, from.figure_);
        copy(to.lighting_, from.lighting_);
        if (to.button_) {
            to.button_->on_press.clear();
            to.button_->on_release.clear();
            to.button_->on_click.clear();
        }
    }

    // The simulated motion after a step.
    static void set_motion(Rigidbody& rb, Vec3 velocity, Vec3 angular_velocity) {
        rb.velocity_ = velocity;
        rb.angular_velocity_ = angular_velocity;
    }
};

}  // namespace pb
