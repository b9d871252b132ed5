// The floor under a shadow, found through the grid, matches a search of every floor.
#include <gtest/gtest.h>

#include <cstdint>

#include "frontend/floor_grid.h"

namespace {

using pb_frontend::FloorBox;

std::optional<float> every_floor(const std::vector<FloorBox>& floors, float x, float y, float z) {
    std::optional<float> top;
    for (const FloorBox& f : floors)
        if (x >= f.lo.x && x <= f.hi.x && z >= f.lo.z && z <= f.hi.z && f.hi.y <= y + 0.01f && (!top || f.hi.y > *top))
            top = f.hi.y;
    return top;
}

TEST(FloorGrid, FindsTheHighestFloorBelowAsASearchOfEveryFloorDoes) {
    std::uint32_t seed = 7;
    auto random = [&](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
    };
    // A wide pitch, a slab across negative cells, stacked platforms, small posts and thin strips.
    std::vector<FloorBox> floors{{{-70, -1, -5}, {70, 0, 95}}, {{-30, -5, -30}, {-10, -4, -12}}};
    for (int i = 0; i < 300; ++i) {
        const float x = random(-60, 60), z = random(-20, 90), y = random(-2, 6);
        const float w = random(0.1f, 9), d = random(0.1f, 9), h = random(0.1f, 2);
        floors.push_back({{x, y, z}, {x + w, y + h, z + d}});
    }
    pb_frontend::FloorGrid grid;
    grid.build(floors);
    int hits = 0;
    for (int i = 0; i < 4000; ++i) {
        const float x = random(-75, 75), y = random(-6, 9), z = random(-35, 100);
        const auto expected = every_floor(floors, x, y, z);
        ASSERT_EQ(grid.top_below(x, y, z), expected) << x << ", " << y << ", " << z;
        hits += expected ? 1 : 0;
    }
    EXPECT_GT(hits, 1000) << "many points stand over some floor";

    // Built again with fewer floors, the old ones are gone.
    grid.build({floors[1]});
    EXPECT_EQ(grid.top_below(0, 5, 50), std::nullopt);
    EXPECT_EQ(grid.top_below(-20, 0, -20), -4.0f);
}

}  // namespace
