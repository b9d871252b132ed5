// The spectators of a stadium: each block of the crowd material is a row of seated people along its
// length, on its top, facing along the block's own -x (towards the pitch, as the stands are built).
// Seats, shirts and skin are drawn from the block's place, so a stand looks the same every frame
// and every run.
#pragma once

#include <cstdint>
#include <vector>

#include "frontend/mat4.h"
#include "platform/math.h"

namespace pb_frontend {

// One spectator, as the crowd's vertex program reads it: two vec4 per instance.
struct Spectator {
    pb::Vec3 position;  // the seat, on the block's top (world)
    float yaw;          // radians about +y; 0 faces +z
    pb::Vec3 shirt;
    float phase;        // 0..1: when this one bobs, waves and jumps
};
inline constexpr float spectator_spacing = 0.8f;  // along the row, in world units
// Nearer than this a spectator is drawn with all its faces, farther with its fronts alone; beyond
// the last, not at all: the block's seats in its colour stand for the crowd there.
inline constexpr float spectator_near = 16, spectator_far = 36;

// The row on a block of the given placement (a box of unit size under `model`), in the block's
// colour and the two home colours. Appends to `out`.
void seat_spectators(const Mat4& model, pb::Vec3 block_colour, const pb::Vec3 (&team)[2], std::vector<Spectator>& out);

// The mesh of one spectator in its own space (facing +z, seat at the origin): position 3, normal 3,
// and two values the vertex program moves by: the part (0 body, 1 head, 2 arm) and the arm's side.
// `near` holds every face a camera on the pitch can see; the far one is a single front quad.
void spectator_mesh(bool near, std::vector<float>& vertices, std::vector<std::uint32_t>& indices);

}  // namespace pb_frontend
