// Where a blob shadow lands: the highest floor top under a point. Floors are boxes bucketed on a
// grid over the ground plane, so a frame with many moving bodies and many floors stays linear.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/math.h"

namespace pb_frontend {

struct FloorBox {
    pb::Vec3 lo, hi;
};

class FloorGrid {
public:
    // Replaces the floors (called once a frame).
    void build(const std::vector<FloorBox>& floors);
    // The highest top at or below `y` + 1 cm of the floors whose footprint holds (x, z).
    [[nodiscard]] std::optional<float> top_below(float x, float y, float z) const;

private:
    static constexpr float cell = 4;             // metres
    static constexpr std::int64_t max_cells = 64;  // a floor wider than this many cells is checked everywhere
    [[nodiscard]] static std::int64_t key(std::int64_t cx, std::int64_t cz) { return cx * 1000003 + cz; }
    std::vector<FloorBox> floors_;
    std::vector<std::uint32_t> wide_;
    std::unordered_map<std::int64_t, std::vector<std::uint32_t>> cells_;
};

}  // namespace pb_frontend
