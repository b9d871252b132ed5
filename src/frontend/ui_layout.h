// Screen rectangles of the scene's UI elements, their draw order and pointer hit testing. Plain
// functions: no window or GL needed.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/object.h"

namespace pb_frontend {

// Reference pixels to screen pixels: a 720-pixel-high screen is the reference. Narrower than 4:3
// the width limits it, so a tall window keeps corner elements from overlapping.
[[nodiscard]] float ui_scale(float screen_w, float screen_h);

struct UiItem {
    pb::GameObject* object = nullptr;
    pb::Rect rect;          // screen pixels, origin bottom-left
    int order = 0;
    std::size_t sequence = 0;  // position in scene order
};

// Every UI element of an active object, in draw order (by order, ties in scene order).
[[nodiscard]] std::vector<UiItem> layout_ui(const std::vector<std::unique_ptr<pb::GameObject>>& objects,
                                            float screen_w, float screen_h);

// The rectangle of one element on that screen (for tests and tools).
[[nodiscard]] pb::Rect element_rect(const pb::GameObject& object, float screen_w, float screen_h);

// The button that a pointer at (x, y) lands on: the topmost drawn element under it that takes the
// pointer (a button, or an image: a panel blocks what lies beneath) leads to its nearest button
// among itself and its parents. Null when nothing or a plain panel is hit. The button may be
// non-interactable: the engine refuses the press then.
[[nodiscard]] pb::GameObject* hit_button(const std::vector<UiItem>& items, float x, float y);

}  // namespace pb_frontend
