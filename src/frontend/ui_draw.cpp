#include "frontend/ui_draw.h"

#include <algorithm>
#include <cmath>

#include "engine/shown_text.h"

namespace pb_frontend {

namespace {

float linear(float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); }

pb::Color scaled(pb::Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
pb::Color towards_white(pb::Color c, float k) {
    return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
}

constexpr pb::Color ink{0.063f, 0.078f, 0.094f, 1};  // dark labels and outlines
constexpr pb::Color paper{1, 1, 1, 1};

}  // namespace

float luminance(pb::Color c) { return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b); }

float contrast(pb::Color a, pb::Color b) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

pb::Color over(pb::Color top, pb::Color under) {
    const float a = std::clamp(top.a, 0.0f, 1.0f);
    return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a), 1};
}

pb::Color button_look(pb::Color c, bool interactable, bool pressed) {
    if (!interactable) {
        // Grey, and solid enough that the scene behind does not show through its label.
        const float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
        const float g = 0.34f + 0.2f * grey;
        return {g, g, g, 1};
    }
    c.a = std::max(c.a, min_button_alpha);
    // Darker or lighter, whichever is the smaller step to a colour that stands off the pitch.
    if (contrast(over(c, pitch_colour), pitch_colour) < min_button_contrast) {
        for (float k = 0.05f; k <= 1.0f; k += 0.05f) {
            const pb::Color darker = scaled(c, 1 - k), lighter = towards_white(c, k);
            if (contrast(over(darker, pitch_colour), pitch_colour) >= min_button_contrast) {
                c = darker;
                break;
            }
            if (contrast(over(lighter, pitch_colour), pitch_colour) >= min_button_contrast) {
                c = lighter;
                break;
            }
        }
    }
    if (pressed) return {c.r * 0.7f, c.g * 0.7f, c.b * 0.7f, std::min(1.0f, c.a * 1.15f)};
    return c;
}

pb::Color label_look(pb::Color text, pb::Color fill) {
    const pb::Color seen = over(fill, pitch_colour);
    if (contrast(over(text, seen), seen) >= min_label_contrast) return text;
    return contrast(ink, seen) >= contrast(paper, seen) ? ink : paper;
}

namespace {

// The button whose label this is, if any: a text greys out with its button.
const pb::Button* owning_button(const pb::GameObject& o, const pb::GameObject** owner) {
    for (const pb::Transform* t = &o.transform(); t; t = t->parent())
        if (const pb::Button* b = t->object().button()) {
            *owner = &t->object();
            return b;
        }
    return nullptr;
}

bool usable(const pb::Button& b) { return b.enabled() && b.interactable; }

}  // namespace

std::string displayed_text(const std::string& text, const pb_engine::Catalogue* catalogue,
                           const pb_host::KeyPrompts* prompts) {
    std::string shown = pb_engine::shown_text(catalogue, text);
    return prompts ? pb_host::fill_key_prompts(shown, *prompts) : shown;
}

void draw_ui(Canvas& canvas, const std::vector<UiItem>& items, float scale, const pb_engine::Catalogue* catalogue,
             const pb_host::KeyPrompts* prompts) {
    for (const UiItem& item : items) {
        const pb::GameObject& o = *item.object;
        const pb::Rect& r = item.rect;
        if (const pb::Image* img = o.image(); img && img->enabled()) {
            pb::Color c = img->color;
            const pb::Button* b = o.button();
            if (b) c = button_look(c, usable(*b), b->pressed());
            const float radius = o.ui()->stretch ? 0.0f : std::min(18 * scale, std::min(r.w, r.h) * 0.2f);
            if (b && usable(*b)) {  // a soft drop shadow and a dark ring lift working buttons off the scene
                const ButtonFrame frame{.ring = button_ring, .ring_width = std::max(1.5f, 3 * scale),
                                        .shadow = {0, 0, 0, 0.22f}, .drop = 3 * scale};
                if (img->fill_amount >= 1 && radius > 0) {
                    canvas.button(r, c, radius, frame);
                } else {  // a part-filled one cuts each layer at its own width; a square one has hard edges
                    const float ring = frame.ring_width;
                    canvas.rect({r.x, r.y - frame.drop, r.w, r.h}, frame.shadow, radius, img->fill_amount);
                    canvas.rect({r.x - ring, r.y - ring, r.w + 2 * ring, r.h + 2 * ring}, frame.ring, radius + ring,
                                img->fill_amount);
                    canvas.rect(r, c, radius, img->fill_amount);
                }
            } else {
                canvas.rect(r, c, radius, img->fill_amount);
            }
        }
        // A text on the same object as an image is that image's caption and hides with it.
        const pb::Image* own_image = o.image();
        if (const pb::Text* t = o.text(); t && t->enabled() && !t->text.empty() && (!own_image || own_image->enabled())) {
            pb::Color c = t->color;
            const pb::GameObject* owner = nullptr;
            if (const pb::Button* b = owning_button(o, &owner)) {
                if (!usable(*b)) {
                    c.a *= 0.45f;
                } else if (const pb::Image* fill = owner->image(); fill && fill->enabled()) {
                    c = label_look(c, button_look(fill->color, true, b->pressed()));
                }
            }
            const TextAlign align = t->align == pb::Text::Align::left    ? TextAlign::left
                                    : t->align == pb::Text::Align::right ? TextAlign::right
                                                                         : TextAlign::center;
            const std::string shown = displayed_text(t->text, catalogue, prompts);
            const float px = t->font_size * scale;
            const std::size_t face = t->face == pb::Text::Face::display ? display_face : 0;
            const float lum = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
            if (lum > 0.6f) {  // light text gets a faint shadow so it reads over the sky and the pitch
                // A title's shadow drops further: it stands over the scene's busiest part.
                const float drop = std::max(1.0f, scale) * (face == display_face ? 3.0f : 1.0f);
                const pb::Rect shadow{r.x + drop, r.y - drop, r.w, r.h};
                canvas.text(shown, shadow,
                            {.px = px, .color = {0, 0, 0, (face == display_face ? 0.55f : 0.35f) * c.a}, .align = align,
                             .face = face});
            }
            canvas.text(shown, r, {.px = px, .color = c, .align = align, .face = face});
        }
    }
}

}  // namespace pb_frontend
