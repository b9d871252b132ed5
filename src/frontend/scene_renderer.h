// The 3D view: primitive shapes drawn by their declared material, lit by one directional light
// (the stadium's, where the scene has one), fog, a sky gradient, blob shadows under moving bodies,
// the crowd, footballers in motion and particle bursts for playing effects, seen through the
// enabled camera of highest depth. Whatever it adds (the crowd's and the figures' motion, the
// keeper's dive, the view kept clear of scenery, the goal moment) is drawn only: it changes
// nothing in the world.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/world_view.h"
#include "frontend/crowd.h"
#include "frontend/figures.h"
#include "frontend/floor_grid.h"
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
// `offset` moves the eye off the camera's object (a glide).
[[nodiscard]] CameraView camera_view(const pb_engine::WorldView& world, const pb::Camera& camera, float aspect,
                                     pb::Vec3 offset = {});
// How far a glide of `camera` still is from its place after `age` seconds: eased out, none at the end.
[[nodiscard]] pb::Vec3 glide_offset(const pb::Camera& camera, float age);

// Screen pixel (origin bottom-left) of a world point, or nothing when it lies behind the camera.
[[nodiscard]] std::optional<std::pair<float, float>> project(const CameraView& view, pb::Vec3 world, float width,
                                                             float height);

// Where the view stands when the camera keeps something in sight: on the line from `subject` to
// `camera`, short of the first of `solids` that crosses it. `pulled` (0..1] is the part of that
// line the view keeps; it comes in at once and goes back out over a few frames (`dt` seconds).
struct ClearView {
    float pulled = 1;
    [[nodiscard]] pb::Vec3 place(pb::Vec3 subject, pb::Vec3 camera, const std::vector<FloorBox>& solids, float dt);
};

// A frame is drawn in passes, in this order: the sky (the world covers it), the opaque shapes,
// the crowd, the backdrop (opaque shapes larger than the stadium), the blob shadows, the
// see-through shapes, the particles. Each pass is a function of the frame description
// that the draw gathers first (camera, light and sky colours, the goal moment, the shapes sorted
// into lists); other pieces of the front end may add shapes of their own to it (add_extra) before
// the passes run.
struct ExtraShape {
    pb::ShapeKind shape = pb::ShapeKind::box;
    Mat4 pose;  // rotation and position
    pb::Vec3 size{1, 1, 1};
    pb::Color color{1, 1, 1, 1};  // alpha below 1: see-through
    pb::Material material = pb::Material::plain;
};
class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Needs the GL context current.
    bool init(std::string* error);
    // Clears and draws the world. `dt` (real seconds) moves the particles, the crowd and the figures.
    void draw(const pb_engine::WorldView& world, int width, int height, float dt);
    // A shape for the next draw only, as if the scene had it (a ghost of an earlier run, say).
    void add_extra(const ExtraShape& shape) { extras_.push_back(shape); }
    // The camera used by the last draw.
    [[nodiscard]] const std::optional<CameraView>& last_view() const { return last_view_; }
    // Whether particles are still flying (they move with every frame drawn).
    [[nodiscard]] bool has_particles() const;
    // Whether the last draw showed something that moves by itself (the crowd, the goal moment), so
    // that the next frame differs from it even if the world stands still.
    [[nodiscard]] bool animating() const { return animating_; }
    [[nodiscard]] const FigureMotion& figures() const { return figures_; }
    // Spectators drawn by the last draw.
    [[nodiscard]] std::size_t spectators_drawn() const { return spectators_drawn_; }
    // Whether the camera is still gliding into place (it moves with every frame drawn).
    [[nodiscard]] bool gliding() const { return gliding_; }

private:
    struct Mesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int count = 0;
    };
    struct Particle {
        pb::Vec3 position, velocity;
        float age, life, size;
        pb::Color color{};  // confetti's own; sparks take their effect's
        float spin = 0;
    };
    struct Burst {
        std::vector<Particle> particles;
        int seen_plays = 0;
        float to_emit = 0;
        bool alive = false;
    };
    struct Item;       // one shape to draw
    struct Mover;      // a body that casts a shadow
    struct Frame;      // what a frame is drawn from
    struct Placement;  // where an object's shapes go
    // One shape's meshes, coarse to fine, and the radius on screen (pixels) each is used from.
    struct RoundMeshes {
        std::vector<Mesh> meshes;
        std::vector<float> from_px;
        [[nodiscard]] const Mesh& for_radius(float radius_px) const;
    };

    // Clears the viewport and describes the frame (camera, light, sky); false when there is no
    // camera to see through, or no pixels.
    bool begin_frame(const pb_engine::WorldView& world, int width, int height, Frame& frame);
    // The frame's lists: the shapes in view, the floors that take shadows, the bodies that cast them.
    void gather_shapes(const pb_engine::WorldView& world, Frame& frame);
    // A box, or a round shape of as many sides as its size on screen needs, into the frame's lists.
    void add_shape(Frame& frame, const Placement& object, pb::Vec3 offset, pb::Vec3 size, const RoundMeshes* round);
    void draw_sky(const Frame& frame);
    // The lit programs take the frame's camera, light, sky and fog.
    void light_world(const Frame& frame);
    void draw_opaque(Frame& frame);  // sorts the frame's opaque list into runs
    void draw_crowd(const Frame& frame);
    void draw_backdrop(Frame& frame);  // the shapes larger than the stadium, near to far
    void draw_shadows(const Frame& frame);
    void draw_see_through(Frame& frame);  // sorts the frame's see-through list far to near
    void draw_particles(const Frame& frame);

    Mesh make_mesh(const std::vector<float>& vertices, const std::vector<std::uint32_t>& indices);
    // Draws the items in their order, neighbours of one mesh and look as one instanced draw.
    void draw_items(const std::vector<Item>& items);
    // The texture of a ball pattern, painted the first time a ball wears it: a scene pays only
    // for the looks it shows.
    unsigned look_texture(int look);
    // Flat-shaded triangles (world or clip space): the sky, blob shadows and particles.
    void draw_simple(const std::vector<float>& vertices, const Mat4& view_projection, bool round);
    void update_particles(const std::vector<std::unique_ptr<pb::GameObject>>& objects, float dt);
    // The stadium's light and sky, and whether the goal moment is on, into the frame.
    void stage(const pb_engine::WorldView& world, Frame& frame, float dt);
    // The view pulled in from scenery between the camera and what it keeps in sight.
    void keep_clear(const pb_engine::WorldView& world, const pb::Camera& camera, Frame& frame, float dt);
    void add_item(Frame& frame, const Placement& object, const Mat4& model, pb::Vec3 world_size, const RoundMeshes* round);
    void add_crowd(Frame& frame, const pb::GameObject& block, const Mat4& model);

    // Lighting and fog run per vertex: a software rasteriser pays per pixel, and flat faces and
    // fine spheres look the same either way. One program per look (plain, net, grass, ball) and
    // one for the crowd.
    struct LitProgram {
        unsigned id = 0;
        int view_proj = -1, light = -1, eye = -1, sky_top = -1, sky_horizon = -1, fog_density = -1;
        int sun = -1, ambient_low = -1, ambient_high = -1, bulge = -1, bulge_dir = -1, time = -1, cheer = -1;
    };
    LitProgram lit_[4];
    LitProgram crowd_;
    unsigned current_ = 0;  // the program in use, to skip needless switches
    unsigned looks_[std::size(pb::render_patterns)] = {};
    unsigned simple_[2] = {0, 0};  // flat, round
    int s_view_proj_[2] = {-1, -1};
    Mesh box_, sheet_;  // a net is a box of fine faces, so that it can bulge
    Mesh half_box_;     // an opaque box: the three faces the eye can see, turned to it
    Mesh spectator_near_, spectator_far_;
    RoundMeshes spheres_, cylinders_;
    unsigned simple_vao_ = 0, simple_vbo_ = 0, instance_vbo_ = 0;
    std::vector<float> instances_;
    // What the frames are drawn from, kept from one to the next so that a large scene does not
    // reallocate its lists every frame.
    std::unique_ptr<Frame> frame_;
    FloorGrid floor_grid_;
    std::vector<float> scratch_;
    std::unordered_map<std::uint32_t, Burst> bursts_;
    std::uint32_t random_ = 12345;
    std::optional<CameraView> last_view_;
    std::vector<ExtraShape> extras_;
    FigureMotion figures_;
    // Each crowd block's spectators, seated once for where the block stands.
    struct Seats {
        std::array<float, 12> placed{};
        std::vector<Spectator> spectators;
        bool alive = false;
    };
    std::unordered_map<std::uint32_t, Seats> seats_;
    std::vector<Spectator> near_crowd_, far_crowd_;
    std::size_t spectators_drawn_ = 0;
    // The static solid boxes of the last frame (a view kept clear pulls in front of them), and the
    // objects they were gathered from.
    std::vector<FloorBox> solids_;
    const void* solids_of_ = nullptr;
    std::size_t solids_count_ = 0;
    ClearView clear_;
    float clock_ = 0;         // seconds drawn while the world ran: the crowd's time
    float cheer_ = 0;         // the crowd on its feet, 0..1
    float moment_ = 0;        // seconds into the goal moment; below 0 when none
    pb::Vec3 bulge_at_{};     // where the ball met the net
    bool bulge_known_ = false;
    bool animating_ = false;
    std::uint32_t glide_camera_ = 0;  // the object id of the camera whose glide is counted
    float glide_age_ = 0;
    float frame_dt_ = 0;
    bool gliding_ = false;
};

}  // namespace pb_frontend
