// Small value types shared by every layer. World axes: +y up, the course runs along +z.
// Rotations are Euler angles in degrees, applied z, then x, then y (so a yaw about y is outermost).
#pragma once

#include <cmath>

#include "platform/steady_math.h"

namespace pb {

// Vectors, unit-quaternion rotations and colours that are plain values: operations return new
// values, except the compound assignments, which change their left side. Angles enter and leave in
// degrees, while rotations are held as quaternions in between. Composing turns multiplies
// quaternions, and rotate applies the result to a vector.
struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr bool operator==(const Vec3&) const = default;

    [[nodiscard]] float length() const { return std::sqrt(x * x + y * y + z * z); }
    [[nodiscard]] constexpr float dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
    [[nodiscard]] constexpr Vec3 cross(Vec3 o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    [[nodiscard]] constexpr Vec3 scaled(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
};

// Starts as the identity. rotate, conjugate and to_euler assume unit length, which normalized
// restores.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    [[nodiscard]] static Quat axis_angle(Vec3 axis, float degrees);
    // Euler degrees (z, then x, then y) to a rotation, and back.
    [[nodiscard]] static Quat euler(Vec3 degrees);
    [[nodiscard]] Vec3 to_euler() const;

    // Hamilton product, so order matters: (a * b).rotate(v) equals a.rotate(b.rotate(v)), the
    // right factor turning first.
    [[nodiscard]] Quat operator*(const Quat& o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y,
                w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w,
                w * o.w - x * o.x - y * o.y - z * o.z};
    }
    // Expands q * v * conjugate(q) into two cross products, which holds only for a unit
    // quaternion.
    [[nodiscard]] Vec3 rotate(Vec3 v) const {
        const Vec3 u{x, y, z};
        const Vec3 t = u.cross(v) * 2.0f;
        return v + t * w + u.cross(t);
    }
    // For a unit quaternion this is the inverse rotation.
    [[nodiscard]] Quat conjugate() const { return {-x, -y, -z, w}; }
    [[nodiscard]] Quat normalized() const {
        const float n = std::sqrt(x * x + y * y + z * z + w * w);
        // A zero quaternion has no direction, so it becomes the identity instead of dividing by
        // zero.
        return n > 0 ? Quat{x / n, y / n, z / n, w / n} : Quat{};
    }
};

// The axis may have any length. 90 degrees about +y uses a half angle of 45 and gives about (0,
// 0.707, 0, 0.707).
inline Quat Quat::axis_angle(Vec3 axis, float degrees) {
    const float half = degrees * 0.5f * 3.14159265358979f / 180.0f;
    float s = 0, c = 1;
    steady::sincos(half, s, c);
    const float n = axis.length();
    if (n == 0) return {};
    return {axis.x / n * s, axis.y / n * s, axis.z / n * s, c};
}

inline Quat Quat::euler(Vec3 d) {
    return axis_angle({0, 1, 0}, d.y) * axis_angle({1, 0, 0}, d.x) * axis_angle({0, 0, 1}, d.z);
}

inline Vec3 Quat::to_euler() const {
    constexpr float deg = 180.0f / 3.14159265358979f;
    // Sine of the x angle. Near 1 or -1 the y and z turns share an axis and only their combination
    // can be recovered: euler(90, 30, 10) reads back as about (90, 20, 0).
    const float sx = 2.0f * (w * x - y * z);
    Vec3 e;
    if (std::fabs(sx) >= 0.99999f) {
        // Gimbal lock: fold the z turn into y.
        e.x = std::copysign(90.0f, sx);
        e.y = steady::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * deg;
        e.z = 0;
    } else {
        e.x = steady::asin(sx) * deg;
        e.y = steady::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * deg;
        e.z = steady::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * deg;
    }
    return e;
}

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
};

}  // namespace pb
