/*
 * Judges a UI layout on one screen and returns a line of text per fault. A first pass over the
 * items drops what is not drawn or is hidden, reports texts that are cut, and collects the enabled
 * buttons and the area each text really takes. Pairwise passes over those two lists then look for
 * overlaps, with the parent links telling which ones are intended. The items must come in drawing
 * order, later over earlier, and the collected pointers refer into that vector.
 */
#include "frontend/layout_check.h"

#include <algorithm>
#include <cstdio>

#include "frontend/text_block.h"
#include "frontend/ui_draw.h"

namespace pb_frontend {

namespace {

// Less than a pixel of overlap is rounding, not a fault.
constexpr float slack = 1.0f;

// Both sides of the shared area must exceed the slack: spans 0..100 and 99..200 share exactly 1
// pixel, which does not count. For boxes that lie apart a side is negative, so they fail as well.
bool overlap(const pb::Rect& a, const pb::Rect& b) {
    const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > slack && h > slack;
}

bool contains(const pb::Rect& outer, const pb::Rect& inner) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.x + inner.w <= outer.x + outer.w + slack &&
           inner.y + inner.h <= outer.y + outer.h + slack;
}

// Boxes that do not meet give a zero width or height, which overlap() does not count.
pb::Rect clip(const pb::Rect& r, const pb::Rect& to) {
    const float x0 = std::max(r.x, to.x), y0 = std::max(r.y, to.y);
    const float x1 = std::min(r.x + r.w, to.x + to.w), y1 = std::min(r.y + r.h, to.y + to.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The walk starts at the object itself, so an object is within itself.
bool within(const pb::GameObject& o, const pb::GameObject& ancestor) {
    for (const pb::Transform* t = &o.transform(); t; t = t->parent())
        if (&t->object() == &ancestor) return true;
    return false;
}

// The nearest button at or above the object, enabled or not; null for a text outside any button.
const pb::GameObject* owning_button(const pb::GameObject& o) {
    for (const pb::Transform* t = &o.transform(); t; t = t->parent())
        if (t->object().button()) return &t->object();
    return nullptr;
}

std::string size_text(const pb::Rect& r) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.0fx%.0f", r.w, r.h);
    return buf;
}

struct Seen {
    const UiItem* item;
    pb::Rect ink;  // a text's lines, within its box
};

}  // namespace

std::vector<std::string> check_layout(Font& font, const std::vector<UiItem>& items, const LayoutScreen& screen) {
    std::vector<std::string> faults;
    const float scale = ui_scale(screen.width, screen.height);
    const pb::Rect whole{0, 0, screen.width, screen.height};
    // Hidden: drawn under an opaque image that covers it whole (an open panel over the screen).
    auto hidden = [&](std::size_t i) {
        // Only later items can cover this one, as they are drawn on top.
        for (std::size_t j = i + 1; j < items.size(); ++j) {
            const pb::GameObject& o = *items[j].object;
            const pb::Image* img = o.image();
            // Half opacity already counts as opaque. An image does not hide the objects beneath it
            // in the hierarchy, so a panel's own contents are still checked.
            if (img && img->enabled() && img->color.a >= 0.5f && !within(*items[i].object, o) &&
                contains(items[j].rect, items[i].rect))
                return true;
        }
        return false;
    };
    std::vector<const UiItem*> buttons;
    std::vector<Seen> texts;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const UiItem& it = items[i];
        const pb::GameObject& o = *it.object;
        const pb::Image* img = o.image();
        const bool image_shown = img && img->enabled();
        const pb::Text* t = o.text();
        // A disabled image on the same object takes its text out of the check too.
        const bool text_shown = t && t->enabled() && !t->text.empty() && (!img || img->enabled());
        if (!image_shown && !text_shown) continue;
        if (hidden(i)) continue;
        if (o.button() && o.button()->enabled()) buttons.push_back(&it);
        if (!text_shown) continue;
        // The text as displayed is measured, since the catalogue and the key prompts can change
        // its length.
        const std::string shown = displayed_text(t->text, screen.catalogue, screen.prompts);
        const TextAlign align = t->align == pb::Text::Align::left    ? TextAlign::left
                                : t->align == pb::Text::Align::right ? TextAlign::right
                                                                     : TextAlign::center;
        const TextBlock set = set_text(font, shown, it.rect, t->font_size * scale, align, true,
                                       t->face == pb::Text::Face::display ? display_face : 0);
        float widest = 0;
        for (const TextLine& line : set.lines) widest = std::max(widest, line.width);
        // In a box 200 wide a line of 200.8 passes and one of 201.5 is reported.
        if (widest > it.rect.w + slack || set.extent.h > it.rect.h + slack)
            faults.push_back(o.name() + ": \"" + shown + "\" needs " + size_text({0, 0, widest, set.extent.h}) +
                             " in its " + size_text(it.rect) + " box and is cut");
        // Clipped to the box because the part outside is not drawn and so cannot clash with a
        // neighbour.
        texts.push_back({&it, clip(set.extent, it.rect)});
    }
    for (std::size_t a = 0; a < buttons.size(); ++a) {
        const UiItem& A = *buttons[a];
        if (!contains(whole, A.rect)) faults.push_back(A.object->name() + " runs off the screen");
        for (const pb::Rect& banner : screen.banners)
            if (overlap(banner, A.rect)) faults.push_back("a banner covers " + A.object->name());
        // Starting after a tests each pair once and no button against itself.
        for (std::size_t b = a + 1; b < buttons.size(); ++b) {
            const UiItem& B = *buttons[b];
            // A button nested in another lies over it by design.
            if (within(*A.object, *B.object) || within(*B.object, *A.object)) continue;
            if (overlap(A.rect, B.rect)) faults.push_back(A.object->name() + " and " + B.object->name() + " overlap");
        }
    }
    for (std::size_t a = 0; a < texts.size(); ++a) {
        const pb::GameObject& A = *texts[a].item->object;
        const pb::GameObject* a_button = owning_button(A);
        for (const UiItem* b : buttons) {
            // A text is meant to lie on its own button and on any button further up its parents.
            if (b->object == a_button || within(A, *b->object)) continue;
            if (overlap(texts[a].ink, b->rect)) faults.push_back(b->object->name() + " lies over the text of " + A.name());
        }
        for (std::size_t c = a + 1; c < texts.size(); ++c) {
            const pb::GameObject& C = *texts[c].item->object;
            // A button's caption against another button's is the two buttons' overlap, checked above;
            // within one button, its texts (a caption and an emblem, a tick) must keep apart.
            const pb::GameObject* c_button = owning_button(C);
            // Texts are compared when both are outside buttons or both belong to the same one. A
            // caption against a loose text is skipped as well: the loop above tests the loose text
            // against the collected buttons.
            if ((a_button || c_button) && a_button != c_button) continue;
            if (overlap(texts[a].ink, texts[c].ink)) faults.push_back("the texts of " + A.name() + " and " + C.name() + " overlap");
        }
    }
    return faults;
}

}  // namespace pb_frontend
