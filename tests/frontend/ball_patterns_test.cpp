// The ball patterns as masks over the sphere, checked without a window.
#include <gtest/gtest.h>

#include <cmath>

#include "frontend/ball_patterns.h"
#include "platform/components.h"

namespace {

using pb_frontend::pattern_at;

constexpr float golden = 1.61803398875f;

// Share of the sphere's area where the accent covers more than half, sampled on a
// latitude-longitude grid weighted by area.
float accent_share(int pattern, int other = -1) {
    double hit = 0, all = 0;
    constexpr int rows = 180, cols = 360;
    for (int y = 0; y < rows; ++y) {
        const float th = 3.14159265f * (static_cast<float>(y) + 0.5f) / rows;
        for (int x = 0; x < cols; ++x) {
            const float ph = 6.2831853f * (static_cast<float>(x) + 0.5f) / cols;
            const pb::Vec3 d{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
            const bool a = pattern_at(pattern, d).accent > 0.5f;
            const bool on = other < 0 ? a : a != (pattern_at(other, d).accent > 0.5f);
            all += std::sin(th);
            hit += on ? std::sin(th) : 0;
        }
    }
    return static_cast<float>(hit / all);
}

TEST(BallPatterns, TheClassicBallHasTwelveDarkPentagonsAmongTwentyHexagons) {
    const int classic = pb_frontend::pattern_index("classic");
    ASSERT_EQ(classic, 0);
    // Pentagons sit over the corners of an icosahedron, hexagons over its faces.
    int pentagons = 0, hexagons = 0;
    for (float a : {-1.0f, 1.0f})
        for (float b : {-golden, golden})
            for (pb::Vec3 c : {pb::Vec3{0, a, b}, pb::Vec3{a, b, 0}, pb::Vec3{b, 0, a}}) {
                pentagons += pattern_at(classic, c).accent > 0.99f ? 1 : 0;
                EXPECT_GT(pattern_at(classic, c).shade, 0.99f) << "no seam across a panel's middle";
            }
    for (float a : {-1.0f, 1.0f})
        for (float b : {-1.0f, 1.0f})
            for (float c : {-1.0f, 1.0f}) hexagons += pattern_at(classic, {a, b, c}).accent < 0.01f ? 1 : 0;
    for (float a : {-1 / golden, 1 / golden})
        for (float b : {-golden, golden})
            for (pb::Vec3 c : {pb::Vec3{0, b, a}, pb::Vec3{a, 0, b}, pb::Vec3{b, a, 0}})
                hexagons += pattern_at(classic, c).accent < 0.01f ? 1 : 0;
    EXPECT_EQ(pentagons, 12);
    EXPECT_EQ(hexagons, 20);
    // Flat panels of a truncated icosahedron give the pentagons 28% of the surface.
    const float share = accent_share(classic);
    EXPECT_GT(share, 0.25f);
    EXPECT_LT(share, 0.32f);
    // Halfway between two neighbouring hexagon centres runs a seam.
    const pb::Vec3 h1{1, 1, 1}, h2{0, golden, 1 / golden};
    const pb::Vec3 mid = h1 / h1.length() + h2 / h2.length();
    EXPECT_LT(pattern_at(classic, mid).shade, 0.5f);
    EXPECT_LT(pattern_at(classic, mid).accent, 0.01f);
}

TEST(BallPatterns, EveryPatternShowsBothColoursAndDiffersFromEveryOther) {
    const int n = pb_frontend::pattern_count();
    ASSERT_EQ(n, static_cast<int>(std::size(pb::render_patterns)));
    for (int i = 0; i < n; ++i) {
        const float share = accent_share(i);
        EXPECT_GT(share, 0.08f) << pb::render_patterns[i];
        EXPECT_LT(share, 0.7f) << pb::render_patterns[i];
        for (int j = i + 1; j < n; ++j)
            EXPECT_GT(accent_share(i, j), 0.15f) << pb::render_patterns[i] << " vs " << pb::render_patterns[j];
    }
}

TEST(BallPatterns, NoPatternIsTheFlatColour) {
    for (const char* name : {"", "Classic", "zigzag"}) {
        EXPECT_EQ(pb_frontend::pattern_index(name), -1) << name;
        const auto t = pattern_at(pb_frontend::pattern_index(name), {0.3f, 0.5f, 0.8f});
        EXPECT_EQ(t.accent, 0);
        EXPECT_EQ(t.shade, 1);
    }
}

TEST(BallPatterns, TheMaskHoldsThePatternAtEachTexelCentre) {
    // Column x is the longitude atan2(z, x), row y the angle from +y: the sphere mesh's layout.
    constexpr int w = 64, h = 32;
    for (int p = 0; p < pb_frontend::pattern_count(); ++p) {
        const auto mask = pb_frontend::pattern_mask(p, w, h);
        ASSERT_EQ(mask.size(), static_cast<std::size_t>(w * h * 2));
        for (auto [x, y] : {std::pair{3, 5}, std::pair{40, 16}, std::pair{63, 31}, std::pair{17, 0}}) {
            const float th = 3.14159265f * (static_cast<float>(y) + 0.5f) / h;
            const float ph = 6.2831853f * (static_cast<float>(x) + 0.5f) / w;
            const auto t = pattern_at(p, {std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)});
            const std::size_t i = (static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)) * 2;
            EXPECT_NEAR(mask[i] / 255.0f, t.accent, 0.003f) << p << " at " << x << "," << y;
            EXPECT_NEAR(mask[i + 1] / 255.0f, t.shade, 0.003f) << p << " at " << x << "," << y;
        }
    }
}

TEST(BallPatterns, EachMipmapLevelAveragesFourTexelsOfTheOneAbove) {
    // Texels of two bytes; an odd last column drops out, as a level halves its size rounding down.
    struct Case {
        int width, height;
        std::vector<std::uint8_t> texels, expected;
    };
    const Case cases[] = {
        {2, 2, {0, 255, 255, 255, 255, 0, 255, 0}, {191, 128}},
        {3, 2, {10, 0, 20, 0, 40, 0, 30, 0, 40, 0, 80, 0}, {25, 0}},
        {1, 1, {7, 9}, {7, 9}},
    };
    for (const Case& c : cases) EXPECT_EQ(pb_frontend::half_size(c.texels, c.width, c.height), c.expected) << c.width;
}

}  // namespace
