#include "frontend/crowd.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace pb_frontend {

namespace {

std::uint32_t mix(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

float unit(std::uint32_t& h) {
    h = mix(h + 0x9e3779b9u);
    return static_cast<float>(h >> 8) / 16777216.0f;
}

constexpr pb::Vec3 neutral[] = {{0.16f, 0.17f, 0.2f}, {0.85f, 0.85f, 0.82f}, {0.35f, 0.3f, 0.28f}, {0.22f, 0.3f, 0.45f}};

// A box of the spectator's mesh, facing +z, from its faces a camera in front can see.
// `faces`: bit 0 the front, 1 the top, 2 the +x side, 3 the -x side.
void add_box(std::vector<float>& v, std::vector<std::uint32_t>& idx, pb::Vec3 lo, pb::Vec3 hi, float part, float side,
             int sides) {
    struct Face {
        pb::Vec3 n, a, b, c, d;
    };
    const Face faces[] = {
        {{0, 0, 1}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}},
        {{0, 1, 0}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}},
        {{1, 0, 0}, {hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}},
        {{-1, 0, 0}, {lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}},
    };
    for (int f = 0; f < 4; ++f) {
        if (!(sides & (1 << f))) continue;
        const Face& face = faces[f];
        const auto base = static_cast<std::uint32_t>(v.size() / 8);
        for (const pb::Vec3& p : {face.a, face.b, face.c, face.d})
            v.insert(v.end(), {p.x, p.y, p.z, face.n.x, face.n.y, face.n.z, part, side});
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

}  // namespace

void seat_spectators(const Mat4& model, pb::Vec3 block_colour, const pb::Vec3 (&team)[2], std::vector<Spectator>& out) {
    const pb::Vec3 origin = model.transform_point({0, 0.5f, 0});
    const pb::Vec3 along_z = model.transform_point({0, 0.5f, 0.5f}) - origin;
    const pb::Vec3 along_x = model.transform_point({0.5f, 0.5f, 0}) - origin;
    // The row runs along the block's longer side; they face its -x.
    const pb::Vec3 half_row = along_z.length() >= along_x.length() ? along_z : along_x;
    const pb::Vec3 facing_to = along_z.length() >= along_x.length() ? along_x * -1.0f : along_z;
    const float length = half_row.length() * 2;
    // A hair over, so that a block of a whole number of seats gets them all.
    const int seats = std::max(1, static_cast<int>(length / spectator_spacing + 1e-3f));
    const pb::Vec3 step = half_row * (2.0f / static_cast<float>(seats));
    const float yaw = std::atan2(facing_to.x, facing_to.z);
    std::uint32_t h = mix(static_cast<std::uint32_t>(std::lround(origin.x * 16)) * 73856093u ^
                          static_cast<std::uint32_t>(std::lround(origin.y * 16)) * 19349663u ^
                          static_cast<std::uint32_t>(std::lround(origin.z * 16)) * 83492791u);
    const pb::Vec3 first = origin - half_row + step * 0.5f;
    for (int i = 0; i < seats; ++i) {
        const float pick = unit(h);
        pb::Vec3 shirt = pick < 0.62f ? block_colour : pick < 0.84f ? team[pick < 0.73f ? 0 : 1] : neutral[static_cast<int>(unit(h) * 3.99f)];
        shirt = shirt * (0.85f + 0.3f * unit(h));
        const pb::Vec3 jitter = step * ((unit(h) - 0.5f) * 0.3f);
        out.push_back({first + step * static_cast<float>(i) + jitter, yaw + (unit(h) - 0.5f) * 0.5f, shirt, unit(h)});
    }
}

void spectator_mesh(bool near, std::vector<float>& v, std::vector<std::uint32_t>& idx) {
    // llvmpipe shades every vertex of every spectator on the game's own thread and bins every
    // triangle, and a small triangle costs it about as much as a large one.
    if (!near) {
        // Far off, one quad narrowing from the shoulders, its top in skin: a body and a head a few
        // pixels high. Its cheer shows in the jump.
        const auto base = static_cast<std::uint32_t>(v.size() / 8);
        for (const auto& [x, y, part] : {std::tuple{-0.2f, 0.0f, 0.0f}, {0.2f, 0.0f, 0.0f}, {0.11f, 0.8f, 1.0f}, {-0.11f, 0.8f, 1.0f}})
            v.insert(v.end(), {x, y, 0.13f, 0, 0, 1, part, 0});
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        return;
    }
    const int all = 0b1111;
    add_box(v, idx, {-0.2f, 0, -0.13f}, {0.2f, 0.55f, 0.13f}, 0, 0, all);     // body
    add_box(v, idx, {-0.11f, 0.57f, -0.1f}, {0.11f, 0.8f, 0.11f}, 1, 0, all);  // head
    for (float side : {-1.0f, 1.0f}) {
        const float x = side * 0.25f;
        // An arm hangs from its shoulder (the top), at the origin of its own swing.
        add_box(v, idx, {x - 0.05f, 0.1f, -0.05f}, {x + 0.05f, 0.52f, 0.05f}, 2, side, side > 0 ? 0b0101 : 0b1001);
    }
}

}  // namespace pb_frontend
