// The ghost of a best run as the window shows it: a see-through ball where the best run's runner
// stood at this moment of the run, drawn after the scene into its depth (hidden behind what stands
// in front, writing no depth of its own), and the split at the last mark passed. A piece of its own,
// beside the scene's passes: it reads only the camera the scene was drawn through.
#pragma once

#include <optional>
#include <string>

#include "frontend/scene_renderer.h"
#include "platform/math.h"

namespace pb_frontend {

struct GhostFrame {
    pb::Vec3 position;
    float radius = 0.5f;
};

class GhostView {
public:
    GhostView() = default;
    ~GhostView();
    GhostView(const GhostView&) = delete;
    GhostView& operator=(const GhostView&) = delete;

    // Needs the GL context current.
    bool init(std::string* error);
    void draw(const CameraView& view, const GhostFrame& ghost);

private:
    unsigned program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
    int count_ = 0;
    int u_view_proj_ = -1, u_centre_ = -1, u_radius_ = -1, u_eye_ = -1, u_colour_ = -1;
};

}  // namespace pb_frontend
