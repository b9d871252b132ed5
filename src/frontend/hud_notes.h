// Where the window's own notes go: the notices (a screenshot saved, progress not saved...) and the
// frame-time readout. They stack in the screen corner nearest to which they fit without covering
// anything the scene shows (countdown, coins, health, buttons, banners); when no corner has room
// their text gets smaller, then their lines shorter, and last of all the oldest lines give way.
// Long lines are cut with an ellipsis.
// Plain functions: text is measured through a callback, so no window or GL is needed.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/overlay.h"
#include "frontend/ui_layout.h"

namespace pb_frontend {

// Width in pixels of one line of text at a pixel size.
using TextMeasure = std::function<float(std::string_view text, float px)>;

struct NoteBox {
    pb::Rect rect;     // screen pixels, origin bottom-left
    std::string text;  // as drawn: cut to fit when too long
    float px = 0;      // text size
    bool readout = false;
};

// The rectangles of what the player must always see: every drawn element of the scene's UI that is
// not a full-screen backdrop, and the banners.
[[nodiscard]] std::vector<pb::Rect> hud_elements(const std::vector<UiItem>& items, const OverlayView& overlay);

// The screen the notes go on: its size in pixels and what they must not cover.
struct NoteScreen {
    float width = 0, height = 0;
    std::vector<pb::Rect> keep_clear;
};

// The readout (empty: none) first, then the notices, oldest first.
[[nodiscard]] std::vector<NoteBox> place_notes(const std::string& readout, const std::vector<std::string>& notices,
                                               const NoteScreen& screen, const TextMeasure& measure);

// The text cut at a character boundary and ended with "…" so that it is at most `max_w` wide.
[[nodiscard]] std::string fit_text(const std::string& text, float max_w, float px, const TextMeasure& measure);

[[nodiscard]] bool overlaps(const pb::Rect& a, const pb::Rect& b);

}  // namespace pb_frontend
