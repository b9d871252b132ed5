// Draws the scene's UI elements: panels and button images (normal, pressed and greyed looks, fill
// from the left) and text labels.
//
// Buttons must read on the pitch and say whether they work: a usable button is nearly opaque,
// ringed in a dark outline that stands 3:1 off the pitch, and its fill keeps 1.5:1 from the pitch
// (darkened or lightened as little as that takes: a green button does not melt into the grass); a
// non-interactable one is a solid grey without a ring, its label faded. A usable button's label keeps 4.5:1 with
// the button under it.
#pragma once

#include <vector>

#include "engine/catalogue.h"
#include "frontend/canvas.h"
#include "frontend/ui_layout.h"
#include "host/key_prompts.h"

namespace pb_frontend {

// The green the level courses are laid in: what a button in the lower half stands on.
inline constexpr pb::Color pitch_colour{0.247f, 0.608f, 0.259f, 1};
inline constexpr float min_button_contrast = 1.5f;
inline constexpr float min_ring_contrast = 3.0f;
// The outline of a usable button.
inline constexpr pb::Color button_ring{0.063f, 0.078f, 0.094f, 0.85f};
inline constexpr float min_label_contrast = 4.5f;
inline constexpr float min_button_alpha = 0.88f;
// The font face of texts set in the display face (Font::load_face).
inline constexpr std::size_t display_face = 1;

// Relative luminance (sRGB) and the contrast ratio of two opaque colours, 1 to 21.
[[nodiscard]] float luminance(pb::Color c);
[[nodiscard]] float contrast(pb::Color a, pb::Color b);
// `top` drawn over an opaque `under`.
[[nodiscard]] pb::Color over(pb::Color top, pb::Color under);

// The colour a button's image shows in its state: pressed darkens, non-interactable greys out.
[[nodiscard]] pb::Color button_look(pb::Color base, bool interactable, bool pressed);
// The colour a label shows on a usable button of colour `fill` (as drawn).
[[nodiscard]] pb::Color label_look(pb::Color text, pb::Color fill);

// A scene text as the player reads it: through `catalogue` when there is one, the keys it names
// filled in when there are prompts.
[[nodiscard]] std::string displayed_text(const std::string& text, const pb_engine::Catalogue* catalogue,
                                         const pb_host::KeyPrompts* prompts);

void draw_ui(Canvas& canvas, const std::vector<UiItem>& items, float scale,
             const pb_engine::Catalogue* catalogue = nullptr, const pb_host::KeyPrompts* prompts = nullptr);

}  // namespace pb_frontend
