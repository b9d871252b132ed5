// Column-major 4x4 matrices for the renderer, in GL's conventions.
#pragma once

#include <array>
#include <cmath>

#include "platform/math.h"

namespace pb_frontend {

// A matrix starts as the identity, so the builders write only the cells that differ. Vectors are
// columns: in a * b, b acts first. Storage goes column by column, so at(0, 3), the x of a
// translation, is m[12], the layout GL reads without transposing.
struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[static_cast<std::size_t>(col * 4 + row)]; }
    [[nodiscard]] float at(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }

    [[nodiscard]] Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int rr = 0; rr < 4; ++rr) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += at(rr, k) * o.at(k, c);
                r.at(rr, c) = s;
            }
        return r;
    }
    // Leaves out the bottom row, so it suits only affine matrices; after a perspective use apply()
    // and divide by w.
    [[nodiscard]] pb::Vec3 transform_point(pb::Vec3 p) const {
        return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
                at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
                at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
    }
    // x, y, z, w of M * (p, 1).
    [[nodiscard]] std::array<float, 4> apply(pb::Vec3 p) const {
        std::array<float, 4> r{};
        for (int i = 0; i < 4; ++i) r[static_cast<std::size_t>(i)] = at(i, 0) * p.x + at(i, 1) * p.y + at(i, 2) * p.z + at(i, 3);
        return r;
    }

    static Mat4 translation(pb::Vec3 t) {
        Mat4 r;
        r.at(0, 3) = t.x;
        r.at(1, 3) = t.y;
        r.at(2, 3) = t.z;
        return r;
    }
    static Mat4 scale(pb::Vec3 s) {
        Mat4 r;
        r.at(0, 0) = s.x;
        r.at(1, 1) = s.y;
        r.at(2, 2) = s.z;
        return r;
    }
    static Mat4 rotation(const pb::Quat& q) {
        Mat4 r;
        // The columns of a rotation are the images of the three axes.
        const pb::Vec3 ax = q.rotate({1, 0, 0}), ay = q.rotate({0, 1, 0}), az = q.rotate({0, 0, 1});
        r.at(0, 0) = ax.x; r.at(1, 0) = ax.y; r.at(2, 0) = ax.z;
        r.at(0, 1) = ay.x; r.at(1, 1) = ay.y; r.at(2, 1) = ay.z;
        r.at(0, 2) = az.x; r.at(1, 2) = az.y; r.at(2, 2) = az.z;
        return r;
    }
    static Mat4 perspective(float fov_y_degrees, float aspect, float near_plane, float far_plane) {
        // Dividing by 360 halves the angle while turning it into radians: 90 degrees gives
        // tan(45°) = 1, so f is 1.
        const float f = 1.0f / std::tan(fov_y_degrees * 3.14159265f / 360.0f);
        Mat4 r;
        // The identity's last 1 must go too, or w would be 1 - z instead of -z.
        r.m.fill(0);
        r.at(0, 0) = f / aspect;
        r.at(1, 1) = f;
        // Maps the near plane to -1 and the far plane to 1 after the division by w. With planes 1
        // and 3 the cells are -2 and -3: z = -1 gives -1 / 1, z = -3 gives 3 / 3.
        r.at(2, 2) = (far_plane + near_plane) / (near_plane - far_plane);
        r.at(2, 3) = 2 * far_plane * near_plane / (near_plane - far_plane);
        r.at(3, 2) = -1;
        return r;
    }
    // The world-to-eye transform of a camera that looks along its local +z with local +y up, in
    // GL's eye space (looking down -z): the inverse pose, then z mirrored.
    static Mat4 camera_view(pb::Vec3 position, const pb::Quat& orientation) {
        // The inverse undoes the move first, then the turn; the conjugate is the inverse only for
        // a unit quaternion.
        const Mat4 inverse_pose = rotation(orientation.conjugate()) * translation(-position);
        // A point 5 ahead of the camera ends at z = -5.
        return scale({1, 1, -1}) * inverse_pose;
    }
};

}  // namespace pb_frontend
