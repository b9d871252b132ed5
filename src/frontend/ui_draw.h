// Draws the scene's UI elements: panels and button images (normal, pressed and greyed looks, fill
// from the left) and text labels.
#pragma once

#include <vector>

#include "frontend/canvas.h"
#include "frontend/ui_layout.h"

namespace pb_frontend {

// The colour a button's image shows in its state: pressed darkens, non-interactable greys out.
[[nodiscard]] pb::Color button_look(pb::Color base, bool interactable, bool pressed);

void draw_ui(Canvas& canvas, const std::vector<UiItem>& items, float scale);

}  // namespace pb_frontend
