// The spectators of a crowd block: a row along its length on its top, facing its -x, the same on
// every run.
#include <gtest/gtest.h>

#include <cmath>

#include "frontend/crowd.h"
#include "platform/math.h"

namespace {

using pb_frontend::Mat4;
using pb_frontend::Spectator;

// Read right to left: the size stretches the block along its own axes before the yaw turns it, so
// its length stays on its own z at every angle.
Mat4 block(pb::Vec3 at, float yaw_degrees, pb::Vec3 size) {
    return Mat4::translation(at) * Mat4::rotation(pb::Quat::euler({0, yaw_degrees, 0})) * Mat4::scale(size);
}

TEST(Crowd, ABlockSeatsARowAlongItsLengthOnItsTopFacingItsMinusX) {
    const pb::Vec3 team[2] = {{1, 1, 1}, {0, 0, 0}};
    struct Case {
        float yaw;        // of the block
        pb::Vec3 facing;  // world
    };
    // The yaw carries the block's -x round with it: at -90 degrees (-1, 0, 0) becomes (0, 0, -1).
    for (const Case c : {Case{0, {-1, 0, 0}}, Case{180, {1, 0, 0}}, Case{-90, {0, 0, -1}}}) {
        std::vector<Spectator> seats;
        const pb::Vec3 at{9.5f, -1.7f, 15};
        pb_frontend::seat_spectators(block(at, c.yaw, {2, 0.6f, 28}), {0.9f, 0.2f, 0.1f}, team, seats);
        // The cast rounds down, so a leftover shorter than one spacing gets no seat.
        ASSERT_EQ(seats.size(), static_cast<std::size_t>(28 / pb_frontend::spectator_spacing)) << c.yaw;
        int in_block_colour = 0;
        float lo = 1e9f, hi = -1e9f;
        for (const Spectator& s : seats) {
            // The block is centred on its position, so its top is half its 0.6 height above that:
            // -1.7 + 0.3 = -1.4.
            EXPECT_NEAR(s.position.y, at.y + 0.3f, 1e-4f) << "on the top";
            const pb::Vec3 along = s.position - at;
            // A quarter turn lays the length along world x; at 0 and 180 it stays on z.
            const float run = std::fabs(c.yaw) == 90 ? along.x : along.z;
            lo = std::min(lo, run);
            hi = std::max(hi, run);
            // A spectator's yaw of 0 looks along +z. The 0.9 bound lets each one turn up to about
            // 25 degrees from straight ahead.
            const pb::Vec3 faces{std::sin(s.yaw), 0, std::cos(s.yaw)};
            EXPECT_GT(faces.dot(c.facing), 0.9f) << c.yaw;
            if (std::fabs(s.shirt.x / 0.9f - s.shirt.y / 0.2f) < 0.05f) ++in_block_colour;
            EXPECT_GE(s.phase, 0.0f);
            EXPECT_LT(s.phase, 1.0f);
        }
        EXPECT_GT(hi - lo, 26.0f) << "from one end of the block to the other";
        EXPECT_GT(in_block_colour, static_cast<int>(seats.size()) / 2) << "most wear the block's colour";
        std::vector<Spectator> again;
        pb_frontend::seat_spectators(block(at, c.yaw, {2, 0.6f, 28}), {0.9f, 0.2f, 0.1f}, team, again);
        ASSERT_EQ(again.size(), seats.size());
        for (std::size_t i = 0; i < seats.size(); ++i) {
            EXPECT_EQ(again[i].position, seats[i].position);
            EXPECT_EQ(again[i].phase, seats[i].phase);
        }
    }
}

TEST(Crowd, AFarSpectatorHasFewerFacesThanANearOne) {
    std::vector<float> near_v, far_v;
    std::vector<std::uint32_t> near_i, far_i;
    pb_frontend::spectator_mesh(true, near_v, near_i);
    pb_frontend::spectator_mesh(false, far_v, far_i);
    // Six indices make two triangles.
    EXPECT_EQ(far_i.size(), 6u) << "one quad";
    EXPECT_GT(near_i.size(), 3 * far_i.size());
    // The head is skin (part 1) and the arms hang from the shoulders (part 2, both sides).
    bool head = false, left = false, right = false;
    // Each vertex takes eight floats: the seventh is the part number, the eighth is negative on
    // the left side and positive on the right.
    for (std::size_t v = 0; v < near_v.size(); v += 8) {
        head |= near_v[v + 6] == 1;
        left |= near_v[v + 6] == 2 && near_v[v + 7] < 0;
        right |= near_v[v + 6] == 2 && near_v[v + 7] > 0;
    }
    EXPECT_TRUE(head && left && right);
}

}  // namespace
