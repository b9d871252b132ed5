/*
 * Translates keycodes, gamepad events and pointer presses into the game's keys, axis values and
 * button presses. The keyboard functions are plain lookups, while the gamepad mapper and the
 * pointer router keep state between events: which sources hold a key, and which object a pointer
 * pressed. That state makes the mapper report changes only and lets a release reach the object
 * that took the press.
 */
#include "frontend/input_map.h"

#include <SDL_keycode.h>

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace pb_frontend {

std::optional<pb::Key> key_for_keycode(std::int32_t code) {
    // Relies on pb::Key listing its letters in a row, as SDL does: SDLK_c gives a + 2.
    if (code >= SDLK_a && code <= SDLK_z) return static_cast<pb::Key>(static_cast<int>(pb::Key::a) + (code - SDLK_a));
    switch (code) {
        case SDLK_SPACE: return pb::Key::space;
        case SDLK_LEFT: return pb::Key::left;
        case SDLK_RIGHT: return pb::Key::right;
        case SDLK_UP: return pb::Key::up;
        case SDLK_DOWN: return pb::Key::down;
        case SDLK_ESCAPE: return pb::Key::escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return pb::Key::enter;
        case SDLK_BACKSPACE: return pb::Key::backspace;
        default: return std::nullopt;
    }
}

pb::Key bound_key(const std::array<pb::Key, pb::binding_count>& bindings, pb::Key pressed) {
    // Bindings and game_keys are parallel by index; when two actions share a key, the first one
    // wins.
    for (std::size_t i = 0; i < pb::binding_count; ++i)
        if (bindings[i] == pressed) return pb::game_keys[i];
    return pressed;
}

float GamepadMapper::shape_axis(float value) {
    const float v = std::clamp(value, -1.0f, 1.0f);
    const float a = std::fabs(v);
    if (a <= dead_zone) return 0;
    // Measured from the dead zone's edge so the output does not jump there: 0.25 gives 0, 0.625
    // gives 0.5 and 1 gives 1, with the sign kept.
    return std::copysign((a - dead_zone) / (1 - dead_zone), v);
}

void GamepadMapper::hold(pb::Key key, Source source, bool on, PadOutput& out) {
    unsigned& mask = holders_[key];
    const bool was = mask != 0;
    mask = on ? (mask | source) : (mask & ~static_cast<unsigned>(source));
    const bool is = mask != 0;
    // Only a step between no holder and some holder is sent. With D-pad (1) and stick (2) both on
    // Left the mask is 3; letting go of the D-pad leaves 2 and sends nothing.
    if (was != is) out.keys.push_back({key, is});
}

PadOutput GamepadMapper::axis(Axis which, float value) {
    PadOutput out;
    if (which == Axis::left_y) {
        const float v = -shape_axis(value);
        if (v != vertical_) {
            vertical_ = v;
            out.vertical = v;
        }
    } else if (which == Axis::left_x) {
        // Between the two thresholds the last state stays, so a stick trembling around 0.5 does
        // not repeat the key: 0.45 keeps a press but does not start one.
        int x = stick_x_;
        if (value <= -stick_press) x = -1;
        else if (value >= stick_press) x = 1;
        else if (std::fabs(value) < stick_release) x = 0;
        if (x != stick_x_) {
            stick_x_ = x;
            // Both keys are updated, so a flick straight from left to right also lets go of Left;
            // hold() sends nothing for a key that did not change.
            hold(pb::Key::left, stick, x < 0, out);
            hold(pb::Key::right, stick, x > 0, out);
        }
    }
    return out;
}

PadOutput GamepadMapper::button(Button which, bool down) {
    PadOutput out;
    switch (which) {
        case Button::a: hold(pb::Key::space, face, down, out); break;
        case Button::b: hold(pb::Key::b, face, down, out); break;
        case Button::start: hold(pb::Key::escape, face, down, out); break;
        case Button::dpad_left: hold(pb::Key::left, dpad, down, out); break;
        case Button::dpad_right: hold(pb::Key::right, dpad, down, out); break;
        case Button::dpad_up: hold(pb::Key::up, dpad, down, out); break;
        case Button::dpad_down: hold(pb::Key::down, dpad, down, out); break;
        case Button::other: break;
    }
    return out;
}

PadOutput GamepadMapper::disconnect() {
    PadOutput out;
    for (auto& [key, mask] : holders_) {
        // Going by key, not by source, sends one release even when two sources held it.
        if (mask) out.keys.push_back({key, false});
        mask = 0;
    }
    if (vertical_ != 0) out.vertical = 0.0f;
    vertical_ = 0;
    stick_x_ = 0;
    return out;
}

bool PointerRouter::down(pb_engine::Engine& engine, std::int64_t pointer, const std::vector<UiItem>& layout, float x,
                         float y) {
    return down(engine, engine, pointer, layout, x, y);
}

bool PointerRouter::down(pb_engine::InputSink& engine, const pb_engine::WorldView& world, std::int64_t pointer,
                         const std::vector<UiItem>& layout, float x, float y) {
    // A second press without a release in between first lets go of the old object; overwriting the
    // entry would leave that one pressed for good.
    if (held_.count(pointer)) up(engine, world, pointer);
    pb::GameObject* target = hit_button(layout, x, y);
    if (!target || !engine.press(*target)) return false;
    held_[pointer] = {target, target->id()};
    return true;
}

bool PointerRouter::up(pb_engine::Engine& engine, std::int64_t pointer) { return up(engine, engine, pointer); }

void PointerRouter::release_all(pb_engine::Engine& engine) { release_all(engine, engine); }

bool PointerRouter::up(pb_engine::InputSink& engine, const pb_engine::WorldView& world, std::int64_t pointer) {
    auto it = held_.find(pointer);
    if (it == held_.end()) return false;
    // Copied because erase() invalidates the iterator. The entry goes even when its object no
    // longer exists, which is also what ends the loop in release_all.
    const Held held = it->second;
    held_.erase(it);
    // A scene load frees the old objects: release only an object that is still in the world.
    const auto& objects = world.objects();
    const bool alive = std::any_of(objects.begin(), objects.end(), [&](const auto& o) {
        // The stored pointer is only compared, not followed, until a live object matches; the id
        // tells apart a new object that reuses the address.
        return o.get() == held.object && o->id() == held.id;
    });
    return alive && engine.release(*held.object);
}

void PointerRouter::release_all(pb_engine::InputSink& sink, const pb_engine::WorldView& world) {
    while (!held_.empty()) up(sink, world, held_.begin()->first);
}

}  // namespace pb_frontend
