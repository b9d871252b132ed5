// Where a text's lines go in its box: the one layout that the canvas draws and that the layout
// check measures. Lines are centred as a block in the box's height and aligned across its width;
// the canvas cuts what falls outside the box.
#pragma once

#include <string_view>
#include <vector>

#include "frontend/font.h"
#include "platform/components.h"

namespace pb_frontend {

enum class TextAlign { left, center, right };

struct TextBlock {
    int size = 0;  // whole pixels: glyphs are rasterised at that size
    std::vector<TextLine> lines;
    std::vector<float> line_x;  // where each line starts, in whole pixels
    float first_baseline = 0;
    float line_height = 0;
    pb::Rect extent;  // the lines' ascent to descent, each as wide as it is
};

[[nodiscard]] TextBlock set_text(Font& font, std::string_view text, const pb::Rect& box, float px, TextAlign align,
                                 bool wrap, std::size_t face = 0);

}  // namespace pb_frontend
