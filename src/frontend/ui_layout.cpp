/*
 * Computes where UI elements stand on the screen and which button a point falls on. Each element
 * is placed against its parent's rectangle, or the screen's, and the list is sorted back to front.
 * Hit testing walks that same list from its end, so it relies on the order layout_ui leaves.
 */
#include "frontend/ui_layout.h"

#include <algorithm>
#include <unordered_map>

namespace pb_frontend {

float ui_scale(float screen_w, float screen_h) {
    // 1280x720 gives min(1, 1.33) = 1; 720x1280 gives min(1.78, 0.75) = 0.75.
    return std::max(0.0f, std::min(screen_h / 720.0f, screen_w / 960.0f));
}

namespace {

pb::Rect place(const pb::UIElement& ui, const pb::Rect& parent, float scale) {
    if (ui.stretch) return parent;
    const float w = ui.width * scale, h = ui.height * scale;
    // Anchors are fractions of the parent and position the element's centre; offsets are reference
    // pixels. With a parent 960 wide from 0, anchor 1, offset -100 and scale 0.5, the centre is at
    // 960 - 50 = 910.
    const float cx = parent.x + ui.anchor_x * parent.w + ui.offset_x * scale;
    const float cy = parent.y + ui.anchor_y * parent.h + ui.offset_y * scale;
    return {cx - w / 2, cy - h / 2, w, h};
}

// Looks one level up only: below a parent without a UI element, the screen is the reference.
const pb::GameObject* ui_parent(const pb::GameObject& o) {
    const pb::Transform* p = o.transform().parent();
    if (!p || !p->object().ui()) return nullptr;
    return &p->object();
}

class Placer {
public:
    Placer(float w, float h) : screen_{0, 0, w, h}, scale_(ui_scale(w, h)) {}

    pb::Rect rect(const pb::GameObject& o) {
        // Rectangles are remembered by object address, so siblings share their parent's result. A
        // Placer must not outlive the layout it was made for.
        if (auto it = done_.find(&o); it != done_.end()) return it->second;
        const pb::GameObject* parent = ui_parent(o);
        const pb::Rect r = place(*o.ui(), parent ? rect(*parent) : screen_, scale_);
        done_.emplace(&o, r);
        return r;
    }

private:
    pb::Rect screen_;
    float scale_;
    std::unordered_map<const pb::GameObject*, pb::Rect> done_;
};

}  // namespace

pb::Rect element_rect(const pb::GameObject& object, float screen_w, float screen_h) {
    if (!object.ui()) return {};
    return Placer(screen_w, screen_h).rect(object);
}

std::vector<UiItem> layout_ui(const std::vector<std::unique_ptr<pb::GameObject>>& objects, float screen_w,
                              float screen_h) {
    Placer placer(screen_w, screen_h);
    std::vector<UiItem> items;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        pb::GameObject& o = *objects[i];
        if (!o.ui() || o.destroyed() || !o.active_in_hierarchy()) continue;
        items.push_back({&o, placer.rect(o), o.ui()->order, i});
    }
    std::stable_sort(items.begin(), items.end(), [](const UiItem& a, const UiItem& b) {
        return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
    });
    return items;
}

pb::GameObject* hit_button(const std::vector<UiItem>& items, float x, float y) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        pb::GameObject& o = *it->object;
        const bool takes_pointer = (o.button() && o.button()->enabled()) || (o.image() && o.image()->enabled());
        if (!takes_pointer || !it->rect.contains(x, y)) continue;
        // A caption or icon inside a button leads up to it; disabled buttons are passed over.
        for (pb::GameObject* p = &o; p; p = p->transform().parent() ? &p->transform().parent()->object() : nullptr)
            if (p->button() && p->button()->enabled()) return p;
        // The topmost taker decides alone, so a button beneath a panel is not reached.
        return nullptr;
    }
    return nullptr;
}

}  // namespace pb_frontend
