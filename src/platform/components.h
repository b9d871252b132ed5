// The engine's built-in components. Each is plain state owned by its object; the physics world, the
// front end and the audio mixer read and drive it. Lifetime: a component lives exactly as long as
// its object; pointers to it stay valid until the object's scene is unloaded.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/input.h"
#include "platform/math.h"

namespace pb {

class GameObject;
class WorldAccess;

class Component {
public:
    virtual ~Component() = default;
    [[nodiscard]] GameObject& object() const { return *owner_; }
    [[nodiscard]] bool enabled() const { return enabled_; }
    virtual void set_enabled(bool on) { enabled_ = on; }

private:
    friend class GameObject;
    GameObject* owner_ = nullptr;

protected:
    bool enabled_ = true;
};

// ---- physics -------------------------------------------------------------------------------------

enum class ShapeKind { box, sphere, capsule, cylinder, plane };

struct Collider : Component {
    ShapeKind shape = ShapeKind::box;
    Vec3 size{1, 1, 1};  // box: full extents; sphere: size.x is the diameter; capsule, cylinder: x
                         // the diameter, y the full height along local y. Scaled by the object.
    Vec3 center{0, 0, 0};
    bool trigger = false;
    float friction = 0.5f;
    float restitution = 0.0f;
};

enum class BodyKind { dynamic, kinematic };

// A rigid body. Velocities and forces are in world axes. Forces added between two physics steps sum
// and are integrated with the mass over the next step, then cleared. The velocities are those of the
// latest physics step, or the ones set since; a set velocity is what the next step starts from.
class Rigidbody : public Component {
public:
    BodyKind kind = BodyKind::dynamic;
    float mass = 1;
    float linear_damping = 0;
    float angular_damping = 0.05f;
    bool use_gravity = true;
    bool freeze_rotation = false;

    [[nodiscard]] Vec3 velocity() const { return velocity_; }
    void set_velocity(Vec3 v) { velocity_ = v; velocity_set_ = true; }
    [[nodiscard]] Vec3 angular_velocity() const { return angular_velocity_; }
    void set_angular_velocity(Vec3 v) { angular_velocity_ = v; angular_velocity_set_ = true; }
    void add_force(Vec3 force) { pending_force_ += force; }
    [[nodiscard]] Vec3 pending_force() const { return pending_force_; }

private:
    friend class WorldAccess;
    Vec3 pending_force_{};
    Vec3 velocity_{};
    Vec3 angular_velocity_{};
    bool velocity_set_ = false, angular_velocity_set_ = false;  // not yet handed to the simulation
};

// ---- what the front end draws and plays ---------------------------------------------------------------

// The looks a sphere can wear, by the names scenes use. A pattern paints `accent` over `color`.
inline constexpr const char* render_patterns[] = {"classic", "stripes", "hoops", "quarters",
                                                  "dots",    "star",    "checker", "swirl"};

// What a surface is: the front end draws each by what it is, never by its colour. A render block
// that names none is a plain lit surface.
enum class Material { plain, grass, line, net, metal, cloth, skin, stand, sky, crowd, board, lamp };
inline constexpr std::pair<const char*, Material> render_materials[] = {
    {"plain", Material::plain}, {"grass", Material::grass}, {"line", Material::line},   {"net", Material::net},
    {"metal", Material::metal}, {"cloth", Material::cloth}, {"skin", Material::skin},   {"stand", Material::stand},
    {"sky", Material::sky},     {"crowd", Material::crowd}, {"board", Material::board}, {"lamp", Material::lamp}};

// The part of a figure that swings as it runs (see Figure).
enum class Limb { none, leg_left, leg_right, arm_left, arm_right };
inline constexpr std::pair<const char*, Limb> render_limbs[] = {
    {"leg_left", Limb::leg_left}, {"leg_right", Limb::leg_right}, {"arm_left", Limb::arm_left}, {"arm_right", Limb::arm_right}};

struct Renderer : Component {
    ShapeKind shape = ShapeKind::box;
    Vec3 size{1, 1, 1};
    Color color{};
    bool casts_shadow = true;
    std::string pattern;  // empty: the flat colour; otherwise one of render_patterns (spheres only)
    Color accent{0.08f, 0.08f, 0.08f, 1};
    Material material = Material::plain;
    Limb limb = Limb::none;
    Vec3 pivot{};  // where the limb swings from, in its parent's space
};

// A footballer drawn with motion of its own: its direct children with a limb swing in a run cycle
// as the figure moves, a keeper stands ready and dives at a shot. Drawn only: the object, its
// collider and its children's transforms never change for it.
struct Figure : Component {
    enum class Role { outfield, keeper } role = Role::outfield;
};

// The light and sky of a stadium, for every shape the scene draws while it is active (the first
// in scene order when there are several). A scene without one is lit by a plain sun under its
// camera's background.
struct Lighting : Component {
    Vec3 towards_sun{-0.35f, 0.82f, -0.45f};
    Color sun{0.80f, 0.78f, 0.72f, 1};
    Color ambient{0.34f, 0.36f, 0.30f, 1};
    Color sky_top{0.45f, 0.68f, 0.92f, 1};
    Color sky_horizon{0.75f, 0.85f, 0.95f, 1};
    Color sky_deep{0.58f, 0.70f, 0.73f, 1};
    float fog = 0.0065f;  // density: how fast the view fades into the horizon's haze
    Color team[2] = {{1, 1, 1, 1}, {0.1f, 0.1f, 0.1f, 1}};  // the home colours: confetti, scarves
};

struct Camera : Component {
    int depth = 0;  // of the enabled cameras, the highest depth is drawn last, on top
    // What the view keeps in sight: the front end draws from nearer along the line of sight when
    // scenery stands between (the camera object itself stays where it is). Null: no such care.
    const GameObject* sight = nullptr;
    float field_of_view = 60;  // vertical, degrees
    float near_plane = 0.1f;
    float far_plane = 500;
    Color background{0.45f, 0.68f, 0.92f, 1};
    // A decoration of the window's alone: the view starts `glide_from` away from the camera (in
    // world axes) and eases into place over `glide_seconds` of drawn time. The camera's object
    // never moves, so nothing the game keeps or replays sees it.
    Vec3 glide_from{};
    float glide_seconds = 0;
};

struct AudioEvent {
    enum class Kind { play, stop, one_shot };
    Kind kind;
    const GameObject* source;
    std::string clip;
    bool loop;
    float volume;
};

// An audio source. play() starts its clip from the beginning; play_one_shot() overlaps a clip with
// whatever plays; enabling a source marked play_on_enable starts it.
class AudioSource : public Component {
public:
    std::string clip;
    bool loop = false;
    bool play_on_enable = false;
    float volume = 1;

    void play();
    void stop();
    void play_one_shot(const std::string& one_shot_clip);
    void set_enabled(bool on) override;
    [[nodiscard]] bool playing() const { return playing_; }
    [[nodiscard]] int play_count() const { return play_count_; }

private:
    void emit(AudioEvent::Kind kind, const std::string& which);
    bool playing_ = false;
    int play_count_ = 0;
};

class AudioClipRef {  // a clip named in the scene
public:
    std::string name;
};

// Animator parameters, and two built-in clips: while enabled, a sway moves the object to and fro
// along a local axis around where it started, on scaled time (a keeper, a walking figure); and, when
// `shows_children` is set, the object's children are shown while it is enabled and hidden while not
// (a celebration that plays from the goal until the completion).
class Animator : public Component {
public:
    bool shows_children = false;
    Vec3 sway_axis{1, 0, 0};
    float sway_distance = 0;  // 0: no sway
    float sway_period = 2;    // seconds for a full to-and-fro

    void set_integer(const std::string& name, int value);
    [[nodiscard]] int integer(const std::string& name) const;
    void set_trigger(const std::string& name);
    [[nodiscard]] int trigger_count(const std::string& name) const;

private:
    std::vector<std::pair<std::string, int>> integers_;
    std::vector<std::pair<std::string, int>> triggers_;
};

// A particle burst the front end draws while playing.
class Effect : public Component {
public:
    Color color{1, 0.9f, 0.3f, 1};
    bool play_on_start = true;
    bool confetti = false;  // paper in the stadium's colours that flutters down, not sparks
    void play() { playing_ = true; ++play_count_; }
    void stop() { playing_ = false; }
    [[nodiscard]] bool playing() const { return playing_; }
    [[nodiscard]] int play_count() const { return play_count_; }

private:
    bool playing_ = false;
    int play_count_ = 0;
};

// ---- user interface -----------------------------------------------------------------------------------

// A rectangle on screen. The anchor is a point of the parent rectangle (the screen for a root
// element) given in fractions: (0,0) bottom-left, (1,1) top-right. The offset (reference pixels at a
// 720-pixel-high screen) moves the element's centre from the anchor; stretch fills the parent instead.
struct UIElement : Component {
    float anchor_x = 0.5f, anchor_y = 0.5f;
    float offset_x = 0, offset_y = 0;
    float width = 100, height = 100;
    bool stretch = false;
    int order = 0;  // higher draws later (on top); ties in scene order
};

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  // x, y: bottom-left corner
    [[nodiscard]] bool contains(float px, float py) const {
        return px >= x && px <= x + w && py >= y && py <= y + h;
    }
};

struct Image : Component {
    Color color{1, 1, 1, 1};
    float fill_amount = 1;  // 0..1, fills from the left
};

// A text label. On an object that also has an image, it is the image's caption: drawn on top of it,
// and hidden while the image is disabled.
struct Text : Component {
    std::string text;
    float font_size = 28;
    Color color{1, 1, 1, 1};
    enum class Align { left, center, right } align = Align::center;
    enum class Face { body, display } face = Face::body;  // display: the face of the game's titles
};

// A button. A pointer press runs the press bindings, the release runs the release bindings and then,
// if the press was on this button, the click bindings. A non-interactable or hidden button ignores
// both. Keys listed as shortcuts drive the same press and release. A press on a shown button that
// is not interactable runs the refused bindings instead, so a locked button can say what opens it.
class Button : public Component {
public:
    bool interactable = true;
    std::vector<Key> shortcuts;
    std::vector<std::function<void()>> on_press, on_release, on_click, on_refused;

    [[nodiscard]] bool pressed() const { return pressed_; }

private:
    friend class WorldAccess;
    bool pressed_ = false;
};

}  // namespace pb
