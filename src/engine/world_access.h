// The one door through which a world implementation sets the state that objects and components keep
// behind their public face: ids, the destroyed mark, a behaviour's start, a button's press, a body's
// motion. The engine's classes derive from it; game code has no use for it.
#pragma once

#include <cstdint>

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
    // The simulated motion after a step.
    static void set_motion(Rigidbody& rb, Vec3 velocity, Vec3 angular_velocity) {
        rb.velocity_ = velocity;
        rb.angular_velocity_ = angular_velocity;
    }
};

}  // namespace pb
