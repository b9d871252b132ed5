// An Euler turn is the product of the three axis-angle turns, bit for bit (signs of zero
// included): the shipped runs' state hashes rest on it.
#include "platform/math.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <random>

namespace {

TEST(Math, EulerTurnsAreTheAxisAngleProduct) {
    auto bits = [](const pb::Quat& q) {
        return std::array<std::uint32_t, 4>{std::bit_cast<std::uint32_t>(q.x), std::bit_cast<std::uint32_t>(q.y),
                                            std::bit_cast<std::uint32_t>(q.z), std::bit_cast<std::uint32_t>(q.w)};
    };
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> angle(-720.0f, 720.0f);
    const float picks[] = {0.0f, -0.0f, 90.0f, -90.0f, 180.0f, -180.0f, 45.0f};
    for (int i = 0; i < 20000; ++i) {
        pb::Vec3 d{angle(gen), angle(gen), angle(gen)};
        if (i % 4 == 1) d.x = picks[i % 7];
        if (i % 4 == 2) d.z = picks[(i / 4) % 7];
        if (i % 4 == 3) d = {picks[i % 7], d.y, picks[(i / 7) % 7]};
        const pb::Quat want = pb::Quat::axis_angle({0, 1, 0}, d.y) * pb::Quat::axis_angle({1, 0, 0}, d.x) *
                              pb::Quat::axis_angle({0, 0, 1}, d.z);
        ASSERT_EQ(bits(pb::Quat::euler(d)), bits(want)) << d.x << " " << d.y << " " << d.z;
    }
}

}  // namespace
