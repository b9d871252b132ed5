/*
 * Turns a text into lines with a start and a baseline, in coordinates where y grows upwards. The
 * font breaks the text and supplies the metrics; these give the block's height, then the first
 * baseline, then each line's x, and from those the extent.
 */
#include "frontend/text_block.h"

#include <algorithm>
#include <cmath>

namespace pb_frontend {

TextBlock set_text(Font& font, std::string_view text, const pb::Rect& box, float px, TextAlign align, bool wrap,
                   std::size_t face) {
    TextBlock b;
    b.size = std::max(1, static_cast<int>(std::lround(px)));
    b.lines = layout_text(font, text, b.size, wrap ? box.w : 0, face);
    b.line_height = font.line_height(b.size, face);
    const float ascent = font.ascent(b.size, face), descent = font.descent(b.size, face);
    const float block = b.line_height * static_cast<float>(b.lines.size() - 1) + (ascent - descent);
    // Baseline of the first line, so the block of lines sits centred in the box.
    b.first_baseline = std::round(box.y + box.h / 2 + block / 2 - ascent);
    // Starts inside out, so the first line with width sets both edges; if none has any, the extent
    // gets zero width at the box's middle.
    float left = box.x + box.w, right = box.x;
    for (const TextLine& line : b.lines) {
        float x = box.x;
        if (align == TextAlign::center) x = box.x + (box.w - line.width) / 2;
        else if (align == TextAlign::right) x = box.x + box.w - line.width;
        x = std::round(x);
        b.line_x.push_back(x);
        if (line.width > 0) {
            left = std::min(left, x);
            right = std::max(right, x + line.width);
        }
    }
    const float top = b.first_baseline + ascent;
    const float bottom = top - block;
    b.extent = right > left ? pb::Rect{left, bottom, right - left, block} : pb::Rect{box.x + box.w / 2, bottom, 0, block};
    return b;
}

}  // namespace pb_frontend
