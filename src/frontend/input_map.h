// Desktop input onto the game's input: keys, gamepad and pointers. Plain logic over the engine's
// input calls, so it runs without a window.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "frontend/ui_layout.h"
#include "platform/input.h"
#include "platform/settings.h"

namespace pb_engine {
class Engine;
class InputSink;
class WorldView;
}

namespace pb_frontend {

// The game key for an SDL keycode (letters, Space, arrows, Escape, Enter and keypad Enter).
[[nodiscard]] std::optional<pb::Key> key_for_keycode(std::int32_t sdl_keycode);

// The key the game gets for a pressed key under the player's bindings: a key bound to an action
// arrives as that action's game key (see platform/settings.h); any other key as itself, so the
// letters the scenes list beside the game keys keep working.
[[nodiscard]] pb::Key bound_key(const std::array<pb::Key, pb::binding_count>& bindings, pb::Key pressed);

// What a gamepad event turns into.
struct PadOutput {
    struct KeyChange {
        pb::Key key;
        bool down;
        bool operator==(const KeyChange&) const = default;
    };
    std::vector<KeyChange> keys;
    std::optional<float> vertical;  // a new value for the "Vertical" axis
};

// Left stick Y drives "Vertical" (up is +1) with a dead zone; the D-pad and left stick X drive Left
// and Right; A is Space, B is B, Start is Escape. A key held by two sources (D-pad and stick) goes
// up only when both let go.
class GamepadMapper {
public:
    enum class Button { a, b, start, dpad_left, dpad_right, dpad_up, dpad_down, other };
    enum class Axis { left_x, left_y, other };

    static constexpr float dead_zone = 0.25f;
    static constexpr float stick_press = 0.5f;    // stick X beyond this presses Left/Right
    static constexpr float stick_release = 0.35f;  // and back inside this lets go

    // `value` in -1..1; SDL's Y axis points down.
    PadOutput axis(Axis axis, float value);
    PadOutput button(Button button, bool down);
    // The pad went away: everything it held goes up.
    PadOutput disconnect();

    // The dead zone mapping alone: 0 inside, then rescaled to reach 1 at full tilt.
    [[nodiscard]] static float shape_axis(float value);

private:
    enum Source : unsigned { dpad = 1, stick = 2, face = 4 };
    void hold(pb::Key key, Source source, bool on, PadOutput& out);

    std::map<pb::Key, unsigned> holders_;
    float vertical_ = 0;
    int stick_x_ = 0;  // -1 left, 0, +1 right
};

// Pointer presses onto UI buttons: each pointer (mouse or finger) releases the very object that
// took its press, even if the pointer has moved off it or the layout changed.
class PointerRouter {
public:
    // Hit tests the layout and presses the button. True when a button took the press.
    // Input goes to `sink` (the engine, or a host that records it); `world` tells what still exists.
    bool down(pb_engine::InputSink& sink, const pb_engine::WorldView& world, std::int64_t pointer,
              const std::vector<UiItem>& layout, float x, float y);
    bool down(pb_engine::Engine& engine, std::int64_t pointer, const std::vector<UiItem>& layout, float x, float y);
    // Releases what this pointer pressed, if it is still in the world.
    bool up(pb_engine::InputSink& sink, const pb_engine::WorldView& world, std::int64_t pointer);
    bool up(pb_engine::Engine& engine, std::int64_t pointer);
    // Lets go of every pointer (the window lost focus, say).
    void release_all(pb_engine::InputSink& sink, const pb_engine::WorldView& world);
    void release_all(pb_engine::Engine& engine);
    [[nodiscard]] bool holding(std::int64_t pointer) const { return held_.count(pointer) != 0; }

private:
    struct Held {
        pb::GameObject* object;
        std::uint32_t id;
    };
    std::map<std::int64_t, Held> held_;
};

}  // namespace pb_frontend
