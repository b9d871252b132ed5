// The drawn motion of footballers: a run cycle that follows how fast a figure moves, a turn towards
// where it goes, a keeper's ready stance and his dive towards a shot. All of it is a pose the
// renderer draws on top of where the world has the figure; nothing in the world changes.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "engine/world_view.h"
#include "frontend/mat4.h"
#include "platform/object.h"

namespace pb_frontend {

class FigureMotion {
public:
    // Once a frame, before the parts are drawn: each figure's motion from how far the world moved
    // it since the last frame (`dt` real seconds; 0 holds every figure as it is).
    void update(const pb_engine::WorldView& world, float dt);

    // How the part's drawn pose changes: a world-space transform to put before it. Nothing for an
    // object that is not a direct child of a figure.
    [[nodiscard]] std::optional<Mat4> adjust(const pb_engine::WorldView& world, const pb::GameObject& part) const;

    // How far a keeper's dive has gone, 0 standing to 1 down; nothing for an unknown figure.
    [[nodiscard]] std::optional<float> dive_of(const pb::GameObject& figure) const;
    // Whether a figure has turned its drawn front towards `heading` (world, horizontal) within a
    // few degrees.
    [[nodiscard]] bool faces(const pb::GameObject& figure, pb::Vec3 heading) const;

private:
    struct State {
        pb::Vec3 last;
        float speed = 0;     // horizontal, units a second, smoothed
        float phase = 0;     // of the run cycle, radians
        float yaw = 0;       // the drawn turn about the figure's up axis, radians
        float clock = 0;     // seconds seen, for the keeper's bounce
        float dive = 0;      // 0 standing, 1 down
        float dive_side = 0; // along the keeper's right, units (figure space)
        float dive_up = 0;
        float calm = 0;      // seconds without a shot coming, before a keeper gets up
        bool alive = false;
        Mat4 body;           // figure space: the offset, turn and roll of the whole figure
        pb::Quat limbs[4];   // figure space, each about its limb's pivot
    };
    void move_outfield(State& s, pb::Vec3 local_velocity, float dt);
    void move_keeper(State& s, const pb::GameObject& figure, pb::Vec3 at, const pb_engine::WorldView& world, float dt);
    void pose(State& s, const pb::GameObject& figure, bool keeper);

    std::unordered_map<std::uint32_t, State> states_;
};

}  // namespace pb_frontend
