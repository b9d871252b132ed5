#include "frontend/focus_nav.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/engine.h"

namespace pb_frontend {

namespace {

float centre_x(const pb::Rect& r) { return r.x + r.w / 2; }
float centre_y(const pb::Rect& r) { return r.y + r.h / 2; }

bool has_enter(const pb::GameObject& o) {
    const auto& keys = o.button()->shortcuts;
    return std::find(keys.begin(), keys.end(), pb::Key::enter) != keys.end();
}

// A run control (steer, jump, shoot) answers the run's keys; the focus leaves it to them, so a
// paused level's focus moves between its panel's buttons only. A menu button with a letter of its
// own (a shop's A and D, the leaderboard's L) stays in the walk.
bool play_control(const pb::GameObject& o) {
    return std::any_of(o.button()->shortcuts.begin(), o.button()->shortcuts.end(), [](pb::Key k) {
        return k == pb::Key::left || k == pb::Key::right || k == pb::Key::up || k == pb::Key::down ||
               k == pb::Key::space || k == pb::Key::j || k == pb::Key::k;
    });
}

}  // namespace

bool FocusNavigator::menu_keys(const pb_engine::Engine& engine) {
    if (engine.time_scale() == 0) return true;
    return std::none_of(engine.objects().begin(), engine.objects().end(), [](const auto& o) {
        return o->tag() == "Player" && !o->destroyed() && o->active_in_hierarchy();
    });
}

bool FocusNavigator::space_presses(const pb_engine::Engine& engine) {
    return std::none_of(engine.objects().begin(), engine.objects().end(), [](const auto& o) {
        return o->tag() == "metin_alani" && !o->destroyed() && o->active_in_hierarchy();
    });
}

std::vector<const UiItem*> FocusNavigator::candidates(const std::vector<UiItem>& layout) {
    std::vector<const UiItem*> out;
    for (const UiItem& item : layout) {
        const pb::GameObject& o = *item.object;
        const pb::Button* b = o.button();
        if (!b || !b->enabled() || !b->interactable || o.destroyed() || !o.active_in_hierarchy()) continue;
        if (play_control(o)) continue;
        if (item.rect.w <= 0 || item.rect.h <= 0) continue;
        if (hit_button(layout, centre_x(item.rect), centre_y(item.rect)) != item.object) continue;
        out.push_back(&item);
    }
    std::stable_sort(out.begin(), out.end(), [](const UiItem* a, const UiItem* b) {
        const float ay = centre_y(a->rect), by = centre_y(b->rect);
        // A row is what lines up within half a button's height.
        if (std::fabs(ay - by) > std::min(a->rect.h, b->rect.h) / 2) return ay > by;
        return centre_x(a->rect) < centre_x(b->rect);
    });
    return out;
}

const UiItem* FocusNavigator::find(const std::vector<const UiItem*>& list, const std::optional<Ref>& ref) {
    if (!ref) return nullptr;
    for (const UiItem* item : list)
        if (item->object == ref->object && item->object->id() == ref->id) return item;
    return nullptr;
}

void FocusNavigator::refresh(const std::vector<UiItem>& layout) {
    if (focus_ && !find(candidates(layout), focus_)) focus_.reset();
}

bool FocusNavigator::move(NavMove move, const std::vector<UiItem>& layout) {
    const auto list = candidates(layout);
    if (list.empty()) {
        focus_.reset();
        return false;
    }
    const UiItem* current = find(list, focus_);
    const UiItem* next = nullptr;
    if (!current) {
        // The focus enters at the screen's Enter button, else at its largest one: the main action.
        const auto enter = std::find_if(list.begin(), list.end(), [](const UiItem* i) { return has_enter(*i->object); });
        if (enter != list.end()) {
            next = *enter;
        } else {
            next = list.front();
            for (const UiItem* item : list)
                if (item->rect.w * item->rect.h > next->rect.w * next->rect.h) next = item;
        }
    } else if (move == NavMove::next || move == NavMove::previous) {
        const auto at = static_cast<std::ptrdiff_t>(std::find(list.begin(), list.end(), current) - list.begin());
        const auto n = static_cast<std::ptrdiff_t>(list.size());
        next = list[static_cast<std::size_t>((at + (move == NavMove::next ? 1 : n - 1)) % n)];
    } else {
        const float dx = move == NavMove::left ? -1.0f : move == NavMove::right ? 1.0f : 0.0f;
        const float dy = move == NavMove::down ? -1.0f : move == NavMove::up ? 1.0f : 0.0f;
        const float cx = centre_x(current->rect), cy = centre_y(current->rect);
        float best = std::numeric_limits<float>::max();
        for (const UiItem* item : list) {
            if (item == current) continue;
            const float ox = centre_x(item->rect) - cx, oy = centre_y(item->rect) - cy;
            const float along = ox * dx + oy * dy;
            if (along <= 1) continue;
            const float across = std::fabs(ox * dy - oy * dx);
            // Straight ahead beats diagonal: a button level with the focus wins over a nearer one off to the side.
            const float score = along + 2.5f * across;
            if (score < best) {
                best = score;
                next = item;
            }
        }
        if (!next) return true;  // nothing that way: the focus stays, the key is still the menu's
    }
    focus_ = Ref{next->object, next->object->id()};
    return true;
}

bool FocusNavigator::press(pb_engine::Engine& engine, bool down, const std::vector<UiItem>& layout) {
    return press(engine, engine, down, layout);
}

bool FocusNavigator::press(pb_engine::InputSink& engine, const pb_engine::WorldView& world, bool down,
                           const std::vector<UiItem>& layout) {
    if (!down) {
        if (!pressed_) return false;
        const Ref held = *pressed_;
        pressed_.reset();
        // A load frees the old scene: release only an object that is still in the world.
        const bool alive = std::any_of(world.objects().begin(), world.objects().end(),
                                       [&](const auto& o) { return o.get() == held.object && o->id() == held.id; });
        if (alive) engine.release(*held.object);
        return true;
    }
    refresh(layout);
    if (!focus_ && !move(NavMove::next, layout)) return false;
    const UiItem* item = find(candidates(layout), focus_);
    if (!item || !engine.press(*item->object)) return false;
    pressed_ = focus_;
    return true;
}

std::optional<pb::Rect> FocusNavigator::focus_rect(const std::vector<UiItem>& layout) const {
    if (!focus_) return std::nullopt;
    for (const UiItem& item : layout)
        if (item.object == focus_->object && item.object->id() == focus_->id) return item.rect;
    return std::nullopt;
}

}  // namespace pb_frontend
