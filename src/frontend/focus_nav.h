// Menus without a mouse: a focus that arrow keys, Tab and a pad's d-pad move between the buttons a
// player could press, and that Enter, Space or the pad's A presses. Plain logic over the UI layout
// and the engine's press calls, so it runs without a window.
//
// A button can take the focus when it is interactable, on an active object, topmost at its own
// centre (a panel drawn over it hides it), and not a run control (a shortcut among the run's keys:
// the arrows, Space, J, K). The focus is dropped as soon as its button no longer
// qualifies (hidden, greyed out, destroyed or gone with its scene) and is never placed on one.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "frontend/ui_layout.h"

namespace pb_engine {
class Engine;
class InputSink;
class WorldView;
}

namespace pb_frontend {

enum class NavMove { up, down, left, right, next, previous };

class FocusNavigator {
public:
    // The screen is a menu for the keys when nothing is being steered: time is stopped, or no active
    // object is tagged "Player". Otherwise the arrows and Space belong to the run.
    [[nodiscard]] static bool menu_keys(const pb_engine::Engine& engine);
    // Space presses the focused button unless a field the player writes in is on screen (an active
    // object tagged "metin_alani"): there a space is part of the text.
    [[nodiscard]] static bool space_presses(const pb_engine::Engine& engine);

    // The buttons that can take the focus, in reading order (top to bottom, then left to right).
    [[nodiscard]] static std::vector<const UiItem*> candidates(const std::vector<UiItem>& layout);

    // The first move only shows the focus, on the screen's Enter button if it has one, else on its
    // largest button; later moves go to the nearest candidate that way (Tab: the next in
    // reading order, round). False when there is nothing to focus.
    bool move(NavMove move, const std::vector<UiItem>& layout);
    // Enter, Space or A: presses (down) and releases (up) the focused button. False when the key
    // went to no button.
    bool press(pb_engine::Engine& engine, bool down, const std::vector<UiItem>& layout);
    // The same, with the press going to `sink` (a host that records it) and `world` telling what exists.
    bool press(pb_engine::InputSink& sink, const pb_engine::WorldView& world, bool down,
               const std::vector<UiItem>& layout);

    // Drops a focus whose button no longer qualifies.
    void refresh(const std::vector<UiItem>& layout);
    // The pointer took over: the focus hides until the next navigation key.
    void hide() { focus_.reset(); }

    [[nodiscard]] pb::GameObject* focused() const { return focus_ ? focus_->object : nullptr; }
    // Where to draw the focus, if it is shown.
    [[nodiscard]] std::optional<pb::Rect> focus_rect(const std::vector<UiItem>& layout) const;

private:
    struct Ref {
        pb::GameObject* object;
        std::uint32_t id;
    };
    [[nodiscard]] static const UiItem* find(const std::vector<const UiItem*>& list, const std::optional<Ref>& ref);

    std::optional<Ref> focus_;
    std::optional<Ref> pressed_;
};

}  // namespace pb_frontend
