#include "frontend/hud_notes.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace pb_frontend {

bool overlaps(const pb::Rect& a, const pb::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

std::vector<pb::Rect> hud_elements(const std::vector<UiItem>& items, const OverlayView& overlay) {
    std::vector<pb::Rect> out;
    for (const UiItem& item : items) {
        const pb::GameObject& o = *item.object;
        if (o.ui()->stretch && !o.button()) continue;  // a backdrop or a label filling its parent
        const pb::Image* img = o.image();
        const pb::Text* txt = o.text();
        const bool drawn = (img && img->enabled() && img->color.a > 0.02f) || (txt && txt->enabled() && !txt->text.empty());
        if (drawn && item.rect.w > 0 && item.rect.h > 0) out.push_back(item.rect);
    }
    for (const BannerView& b : overlay.banners) out.push_back(b.rect);
    return out;
}

std::string fit_text(const std::string& text, float max_w, float px, const TextMeasure& measure) {
    if (measure(text, px) <= max_w) return text;
    static const std::string ellipsis = "…";
    // The ends of whole UTF-8 characters, and the longest start that fits with the ellipsis found by
    // halving: a long notice costs a few measures, not one per character.
    std::vector<std::size_t> ends;
    for (std::size_t i = 1; i <= text.size(); ++i)
        if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ends.push_back(i);
    auto cut_at = [&](std::size_t n) {
        std::string cut = text.substr(0, n == 0 ? 0 : ends[n - 1]);
        while (!cut.empty() && cut.back() == ' ') cut.pop_back();
        return cut + ellipsis;
    };
    std::size_t lo = 0, hi = ends.size();  // cut_at(lo) fits or lo is 0; cut_at(hi) does not
    while (hi - lo > 1) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (measure(cut_at(mid), px) <= max_w) lo = mid;
        else hi = mid;
    }
    return cut_at(lo);
}

namespace {

enum class Corner { top_left, top_right, bottom_left, bottom_right };

struct Sizes {
    float scale;
    float margin, gap;
    float notice_px, notice_h, notice_pad;
    float readout_px, readout_h, readout_pad;
    float max_w;
};

// `narrow` < 1 cuts long lines shorter still.
Sizes sizes_at(float ui, float screen_w, float shrink, float narrow = 1) {
    const float s = ui * shrink;
    return {.scale = s,
            .margin = 10 * ui,
            .gap = 6 * s,
            .notice_px = 18 * s, .notice_h = 34 * s, .notice_pad = 14 * s,
            .readout_px = 15 * s, .readout_h = 24 * s, .readout_pad = 10 * s,
            .max_w = std::min(screen_w * 0.9f, 640 * ui) * narrow};
}

// Boxes of the stack with their widths and heights; positions come from the corner.
std::vector<NoteBox> measure_boxes(const std::string& readout, const std::vector<std::string>& notices, const Sizes& z,
                                   const TextMeasure& measure) {
    std::vector<NoteBox> boxes;
    if (!readout.empty()) {
        NoteBox b;
        b.text = fit_text(readout, z.max_w - 2 * z.readout_pad, z.readout_px, measure);
        b.px = z.readout_px;
        b.readout = true;
        b.rect = {0, 0, measure(b.text, b.px) + 2 * z.readout_pad, z.readout_h};
        boxes.push_back(b);
    }
    for (const std::string& n : notices) {
        NoteBox b;
        b.text = fit_text(n, z.max_w - 2 * z.notice_pad, z.notice_px, measure);
        b.px = z.notice_px;
        b.rect = {0, 0, measure(b.text, b.px) + 2 * z.notice_pad, z.notice_h};
        boxes.push_back(b);
    }
    return boxes;
}

// Where a stack begins: in a corner, `along` pixels in from it down the side or along the top or
// bottom edge.
struct StackStart {
    Corner corner;
    bool down_the_side;
    float along;
};

// Lays the stack out from its start; true when every box is on the screen and clear of every
// element (by the margin).
bool lay_out(std::vector<NoteBox>& boxes, const StackStart& start, const Sizes& z, const NoteScreen& screen) {
    const float w = screen.width, h = screen.height;
    const bool left = start.corner == Corner::top_left || start.corner == Corner::bottom_left;
    const bool top = start.corner == Corner::top_left || start.corner == Corner::top_right;
    const float side = z.margin + (start.down_the_side ? 0 : start.along);  // from the left or right edge
    float edge = z.margin + (start.down_the_side ? start.along : 0);       // from the top or bottom edge
    for (NoteBox& b : boxes) {
        b.rect.x = left ? side : w - side - b.rect.w;
        b.rect.y = top ? h - edge - b.rect.h : edge;
        edge += b.rect.h + z.gap;
        if (b.rect.x < 0 || b.rect.y < 0 || b.rect.x + b.rect.w > w || b.rect.y + b.rect.h > h) return false;
        const pb::Rect padded{b.rect.x - z.margin, b.rect.y - z.margin, b.rect.w + 2 * z.margin, b.rect.h + 2 * z.margin};
        for (const pb::Rect& r : screen.keep_clear)
            if (overlaps(padded, r)) return false;
    }
    return true;
}

// The placement nearest to a corner, or none.
std::optional<std::vector<NoteBox>> nearest_free(std::vector<NoteBox> boxes, const Sizes& z, const NoteScreen& screen) {
    const float step = std::max(2.0f, 4 * z.scale);
    std::optional<std::vector<NoteBox>> best;
    float best_along = 0;
    for (const Corner c : {Corner::top_left, Corner::top_right, Corner::bottom_left, Corner::bottom_right}) {
        for (const bool down_the_side : {true, false}) {
            const float limit = (down_the_side ? screen.height : screen.width) / 2;
            for (float along = 0; along <= limit && (!best || along < best_along); along += step) {
                if (lay_out(boxes, {.corner = c, .down_the_side = down_the_side, .along = along}, z, screen)) {
                    best = boxes;
                    best_along = along;
                    break;
                }
            }
        }
    }
    return best;
}

}  // namespace

std::vector<NoteBox> place_notes(const std::string& readout, const std::vector<std::string>& notices,
                                 const NoteScreen& screen, const TextMeasure& measure) {
    if (readout.empty() && notices.empty()) return {};
    const float screen_w = screen.width, screen_h = screen.height;
    const float ui = ui_scale(screen_w, screen_h);
    std::vector<std::string> kept = notices;
    for (;;) {
        // Smaller text first, then shorter lines: a cut line says less than a small one.
        struct Try {
            float shrink, narrow;
        };
        for (const Try t : {Try{1, 1}, Try{0.85f, 1}, Try{0.7f, 1}, Try{0.7f, 0.6f}, Try{0.7f, 0.4f}}) {
            const Sizes z = sizes_at(ui, screen_w, t.shrink, t.narrow);
            if (auto placed = nearest_free(measure_boxes(readout, kept, z, measure), z, screen))
                return *placed;
        }
        if (kept.empty()) break;
        kept.erase(kept.begin());  // the oldest gives way
    }
    // Nowhere clear, not even for the readout alone: the top-left corner, small.
    const Sizes z = sizes_at(ui, screen_w, 0.7f);
    std::vector<NoteBox> boxes = measure_boxes(readout, {}, z, measure);
    lay_out(boxes, {.corner = Corner::top_left, .down_the_side = true, .along = 0}, z,
            {.width = screen_w, .height = screen_h, .keep_clear = {}});
    return boxes;
}

}  // namespace pb_frontend
