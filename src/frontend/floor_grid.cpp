/*
 * Files floor boxes by index into 4 m cells, with oversized ones in a separate list, so a height
 * query tests the oversized floors and one bucket instead of the whole set.
 */
#include "frontend/floor_grid.h"

#include <algorithm>
#include <cmath>

namespace pb_frontend {

namespace {
std::int64_t cell_of(float v, float size) { return static_cast<std::int64_t>(std::floor(v / size)); }
}  // namespace

void FloorGrid::build(const std::vector<FloorBox>& floors) {
    floors_ = floors;
    wide_.clear();
    for (auto& [k, list] : cells_) list.clear();  // keeps the buckets' storage from frame to frame
    for (std::uint32_t i = 0; i < floors_.size(); ++i) {
        const FloorBox& f = floors_[i];
        const std::int64_t x0 = cell_of(f.lo.x, cell), x1 = cell_of(f.hi.x, cell);
        const std::int64_t z0 = cell_of(f.lo.z, cell), z1 = cell_of(f.hi.z, cell);
        // A floor from 0 to 32 m on both axes touches cells 0 to 8 each way; 81 is over 64, so it
        // goes to the wide list.
        if ((x1 - x0 + 1) * (z1 - z0 + 1) > max_cells) {
            wide_.push_back(i);
            continue;
        }
        for (std::int64_t cx = x0; cx <= x1; ++cx)
            for (std::int64_t cz = z0; cz <= z1; ++cz) cells_[key(cx, cz)].push_back(i);
    }
}

std::optional<float> FloorGrid::top_below(float x, float y, float z) const {
    std::optional<float> top;
    // A bucket covers whole cells and two cells may share a key, so the exact footprint is tested
    // again here.
    auto consider = [&](std::uint32_t i) {
        const FloorBox& f = floors_[i];
        if (x < f.lo.x || x > f.hi.x || z < f.lo.z || z > f.hi.z || f.hi.y > y + 0.01f) return;
        if (!top || f.hi.y > *top) top = f.hi.y;
    };
    for (std::uint32_t i : wide_) consider(i);
    if (auto it = cells_.find(key(cell_of(x, cell), cell_of(z, cell))); it != cells_.end())
        for (std::uint32_t i : it->second) consider(i);
    return top;
}

}  // namespace pb_frontend
