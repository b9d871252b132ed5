// The 3D view: primitive shapes lit by one directional light, fog, a sky gradient, blob shadows
// under moving bodies and particle bursts for playing effects, seen through the enabled camera of
// highest depth.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/world_view.h"
#include "frontend/mat4.h"
#include "platform/object.h"

namespace pb_frontend {

// The camera that draws: of the enabled cameras on active objects, the one of highest depth (the
// first of those in scene order on a tie). Null when there is none.
[[nodiscard]] const pb::Camera* pick_camera(const std::vector<std::unique_ptr<pb::GameObject>>& objects);

struct CameraView {
    Mat4 view, projection, view_projection;
    pb::Vec3 position;
    pb::Quat rotation;
    pb::Color background;
    float fov = 60;
};
// Seen from where the world draws the camera object (see WorldView::drawn_position).
[[nodiscard]] CameraView camera_view(const pb_engine::WorldView& world, const pb::Camera& camera, float aspect);

// Screen pixel (origin bottom-left) of a world point, or nothing when it lies behind the camera.
[[nodiscard]] std::optional<std::pair<float, float>> project(const CameraView& view, pb::Vec3 world, float width,
                                                             float height);

class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Needs the GL context current.
    bool init(std::string* error);
    // Clears and draws the world. `dt` (real seconds) moves the particles.
    void draw(const pb_engine::WorldView& world, int width, int height, float dt);
    // The camera used by the last draw.
    [[nodiscard]] const std::optional<CameraView>& last_view() const { return last_view_; }
    // Whether particles are still flying (they move with every frame drawn).
    [[nodiscard]] bool has_particles() const;

private:
    struct Mesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int count = 0;
    };
    struct Particle {
        pb::Vec3 position, velocity;
        float age, life, size;
    };
    struct Burst {
        std::vector<Particle> particles;
        int seen_plays = 0;
        float to_emit = 0;
        bool alive = false;
    };
    struct Item;

    Mesh make_mesh(const std::vector<float>& vertices, const std::vector<std::uint32_t>& indices);
    void draw_mesh(const Mesh& mesh, const Mat4& model, const Mat4& normal, pb::Color color, int mode,
                   pb::Vec3 pattern);
    // Flat-shaded triangles (world or clip space): the sky, blob shadows and particles.
    void draw_simple(const std::vector<float>& vertices, const Mat4& view_projection, bool round);
    void update_particles(const std::vector<std::unique_ptr<pb::GameObject>>& objects, float dt);

    // Lighting and fog run per vertex: a software rasteriser pays per pixel, and flat faces and
    // fine spheres look the same either way.
    unsigned lit_ = 0;
    int u_model_ = -1, u_normal_ = -1, u_view_proj_ = -1, u_color_ = -1, u_mode_ = -1, u_light_ = -1, u_eye_ = -1,
        u_sky_top_ = -1, u_sky_horizon_ = -1, u_fog_density_ = -1, u_pattern_ = -1;
    unsigned simple_ = 0;
    int s_view_proj_ = -1, s_round_ = -1;
    Mesh box_, sphere_, cylinder_;
    unsigned simple_vao_ = 0, simple_vbo_ = 0;
    std::vector<float> scratch_;
    std::unordered_map<std::uint32_t, Burst> bursts_;
    std::uint32_t random_ = 12345;
    std::optional<CameraView> last_view_;
};

}  // namespace pb_frontend
