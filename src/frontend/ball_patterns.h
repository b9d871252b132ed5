// The looks of a ball, painted once at start-up into one small mask per pattern. A mask is an
// equirectangular map of the unit sphere: column x is the longitude atan2(z, x) from 0 to 2 pi, row
// y the angle from +y (row 0) down to -y, as the sphere mesh lays out its texture coordinates. Each
// texel holds two bytes: how much of the accent colour covers it, and a shade (255 plain, lower on
// a seam between panels).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace pb_frontend {

inline constexpr int pattern_mask_width = 512, pattern_mask_height = 256;

// The position of a name in pb::render_patterns, or -1 (the flat colour) for an empty or unknown one.
[[nodiscard]] int pattern_index(std::string_view name);
[[nodiscard]] int pattern_count();

struct PatternTexel {
    float accent;  // 0: the ball's colour, 1: its accent
    float shade;   // 1: plain; below on a seam
};

// The pattern at a direction from the ball's centre (need not be unit length).
[[nodiscard]] PatternTexel pattern_at(int index, pb::Vec3 direction);

// The mask of one pattern, width x height texels of two bytes each, row 0 first.
[[nodiscard]] std::vector<std::uint8_t> pattern_mask(int index, int width, int height);

// The next smaller level of a mask (each texel the mean of four), for a mipmap chain made on the
// CPU: the driver's own mipmap generation builds shaders, which costs start-up time on llvmpipe.
[[nodiscard]] std::vector<std::uint8_t> half_size(const std::vector<std::uint8_t>& texels, int width, int height);

}  // namespace pb_frontend
