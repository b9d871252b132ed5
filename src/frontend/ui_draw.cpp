#include "frontend/ui_draw.h"

#include <algorithm>

namespace pb_frontend {

pb::Color button_look(pb::Color c, bool interactable, bool pressed) {
    if (!interactable) {
        const float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
        const float g = 0.45f + 0.25f * grey;
        return {g, g, g, c.a * 0.5f};
    }
    if (pressed) return {c.r * 0.7f, c.g * 0.7f, c.b * 0.7f, std::min(1.0f, c.a * 1.15f)};
    return c;
}

namespace {

// The button whose label this is, if any: a text greys out with its button.
const pb::Button* owning_button(const pb::GameObject& o) {
    for (const pb::Transform* t = &o.transform(); t; t = t->parent())
        if (const pb::Button* b = t->object().button()) return b;
    return nullptr;
}

bool usable(const pb::Button& b) { return b.enabled() && b.interactable; }

}  // namespace

void draw_ui(Canvas& canvas, const std::vector<UiItem>& items, float scale) {
    for (const UiItem& item : items) {
        const pb::GameObject& o = *item.object;
        const pb::Rect& r = item.rect;
        if (const pb::Image* img = o.image(); img && img->enabled()) {
            pb::Color c = img->color;
            const pb::Button* b = o.button();
            if (b) c = button_look(c, usable(*b), b->pressed());
            const float radius = o.ui()->stretch ? 0.0f : std::min(18 * scale, std::min(r.w, r.h) * 0.2f);
            if (b && c.a > 0.3f)  // a soft drop shadow lifts buttons off the scene
                canvas.rect({r.x, r.y - 3 * scale, r.w, r.h}, {0, 0, 0, 0.22f * c.a}, radius, img->fill_amount);
            canvas.rect(r, c, radius, img->fill_amount);
        }
        // A text on the same object as an image is that image's caption and hides with it.
        const pb::Image* own_image = o.image();
        if (const pb::Text* t = o.text(); t && t->enabled() && !t->text.empty() && (!own_image || own_image->enabled())) {
            pb::Color c = t->color;
            if (const pb::Button* b = owning_button(o); b && !usable(*b)) c.a *= 0.45f;
            const TextAlign align = t->align == pb::Text::Align::left    ? TextAlign::left
                                    : t->align == pb::Text::Align::right ? TextAlign::right
                                                                         : TextAlign::center;
            const float px = t->font_size * scale;
            const float lum = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
            if (lum > 0.6f) {  // light text gets a faint shadow so it reads over the sky and the pitch
                const pb::Rect shadow{r.x + std::max(1.0f, scale), r.y - std::max(1.0f, scale), r.w, r.h};
                canvas.text(t->text, shadow, px, {0, 0, 0, 0.35f * c.a}, align);
            }
            canvas.text(t->text, r, px, c, align);
        }
    }
}

}  // namespace pb_frontend
