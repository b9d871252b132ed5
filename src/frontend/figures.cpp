#include "frontend/figures.h"

#include <algorithm>
#include <cmath>

namespace pb_frontend {

namespace {

constexpr float pi = 3.14159265f;

float wrap(float a) {
    while (a > pi) a -= 2 * pi;
    while (a < -pi) a += 2 * pi;
    return a;
}

// Turns `from` towards `to` by at most `step` radians, the short way round.
float turn_towards(float from, float to, float step) {
    const float d = wrap(to - from);
    return wrap(from + std::clamp(d, -step, step));
}

pb::Quat about(pb::Vec3 axis, float radians) { return pb::Quat::axis_angle(axis, radians * 180.0f / pi); }

int limb_index(pb::Limb l) { return static_cast<int>(l) - 1; }

// A ball in play: what a keeper watches. The runner and the shot ball carry this tag and a body.
bool ball_in_play(const pb::GameObject& o) {
    return o.rigidbody() && o.tag() == "Player" && !o.destroyed() && o.active_in_hierarchy();
}

}  // namespace

void FigureMotion::update(const pb_engine::WorldView& world, float dt) {
    for (auto& [id, s] : states_) s.alive = false;
    for (const auto& o : world.objects()) {
        const pb::Figure* f = o->figure();
        if (!f || o->destroyed() || !o->active_in_hierarchy()) continue;
        const pb::Vec3 at = world.drawn_position(*o);
        auto [it, fresh] = states_.try_emplace(o->id());
        State& s = it->second;
        if (fresh) s.last = at;
        s.alive = true;
        if (dt > 0) {
            s.clock += dt;
            const pb::Vec3 velocity = (at - s.last) / dt;
            const pb::Vec3 local = o->transform().rotation().conjugate().rotate(velocity);
            if (f->role == pb::Figure::Role::keeper) move_keeper(s, *o, at, world, dt);
            else move_outfield(s, local, dt);
        }
        s.last = at;
        pose(s, *o, f->role == pb::Figure::Role::keeper);
    }
    for (auto it = states_.begin(); it != states_.end();) it = it->second.alive ? std::next(it) : states_.erase(it);
}

void FigureMotion::move_outfield(State& s, pb::Vec3 v, float dt) {
    const float speed = std::hypot(v.x, v.z);
    s.speed += (speed - s.speed) * std::min(1.0f, dt * 10);
    s.phase = std::fmod(s.phase + s.speed * dt * 3.2f, 2 * pi);
    // The figure's front is its +z: it turns to where it goes, and keeps its turn when it stops.
    if (speed > 0.3f) s.yaw = turn_towards(s.yaw, std::atan2(v.x, v.z), dt * 10);
}

void FigureMotion::move_keeper(State& s, const pb::GameObject& figure, pb::Vec3 at, const pb_engine::WorldView& world,
                               float dt) {
    const pb::Quat rot = figure.transform().rotation();
    const pb::GameObject* ball = nullptr;
    float nearest = 1e30f;
    for (const auto& o : world.objects()) {
        if (!ball_in_play(*o)) continue;
        const float d = (o->transform().position() - at).length();
        if (d < nearest) nearest = d, ball = o.get();
    }
    bool coming = false;
    if (ball) {
        const pb::Vec3 d = rot.conjugate().rotate(world.drawn_position(*ball) - at);
        const pb::Vec3 v = rot.conjugate().rotate(ball->rigidbody()->velocity());
        // He faces the ball, whichever side of him it is, from the moment he sees it; in a dive
        // he keeps the turn he went down with.
        if (std::hypot(d.x, d.z) > 0.5f && s.dive_side == 0)
            s.yaw = s.clock <= dt ? std::atan2(d.x, d.z) : turn_towards(s.yaw, std::atan2(d.x, d.z), dt * 6);
        const float flat = std::hypot(d.x, d.z);
        const float closing = flat > 1e-3f ? -(d.x * v.x + d.z * v.z) / flat : 0;
        if (closing > 3 && flat < 16) {
            const float t = flat / closing;
            const pb::Vec3 arrive = d + v * t;
            // Across the keeper: his right in figure space, for the turn he has.
            const pb::Vec3 right{std::cos(s.yaw), 0, -std::sin(s.yaw)};
            const float side = arrive.dot(right);
            if (t < 0.9f && std::fabs(side) > 0.45f && s.dive == 0) {
                s.dive_side = std::clamp(side, -1.9f, 1.9f);
                s.dive_up = std::clamp(arrive.y, -0.4f, 1.2f);
            }
            coming = true;
        }
    }
    if (s.dive_side != 0) {
        if (coming || s.dive < 1) s.calm = 0;
        s.calm += dt;
        if (s.calm < 2.0f) s.dive = std::min(1.0f, s.dive + dt / 0.4f);
        else if ((s.dive = std::max(0.0f, s.dive - dt / 0.7f)) == 0) s.dive_side = 0;
    }
    s.phase = std::fmod(s.phase + dt * 7, 2 * pi);  // the bounce of his ready stance
}

void FigureMotion::pose(State& s, const pb::GameObject& figure, bool keeper) {
    const float sc = figure.transform().lossy_scale().x;
    for (pb::Quat& q : s.limbs) q = {};
    if (!keeper) {
        const float amp = 0.8f * std::clamp(s.speed / 2.5f, 0.0f, 1.0f);
        const float swing = std::sin(s.phase) * amp;
        s.limbs[limb_index(pb::Limb::leg_left)] = about({1, 0, 0}, swing);
        s.limbs[limb_index(pb::Limb::leg_right)] = about({1, 0, 0}, -swing);
        s.limbs[limb_index(pb::Limb::arm_left)] = about({1, 0, 0}, -swing * 0.8f);
        s.limbs[limb_index(pb::Limb::arm_right)] = about({1, 0, 0}, swing * 0.8f);
        const float bob = std::fabs(std::sin(s.phase)) * 0.06f * amp;
        // Leaning into the run.
        s.body = Mat4::translation(pb::Vec3{0, bob, 0} * sc) * Mat4::rotation(about({0, 1, 0}, s.yaw)) *
                 Mat4::rotation(about({1, 0, 0}, 0.12f * amp));
        return;
    }
    const float p = s.dive;
    const float e = 1 - (1 - p) * (1 - p);  // out fast, then lands
    const float side = s.dive_side;
    const float dir = side >= 0 ? 1.0f : -1.0f;
    const float stance = 1 - e;
    // Ready: knees bent, arms out, a little bounce on the toes.
    const float crouch = -0.08f * stance + std::fabs(std::sin(s.phase)) * 0.025f * stance;
    const float flight = std::sin(p * pi) * (0.35f + 0.3f * std::max(0.0f, s.dive_up));
    const pb::Vec3 shift{side * 0.95f * e, crouch + flight - 0.55f * e * e, 0};
    // Seen from behind him, a dive to his right rolls him clockwise about his facing.
    s.body = Mat4::rotation(about({0, 1, 0}, s.yaw)) * Mat4::translation(shift * sc) *
             Mat4::rotation(about({0, 0, 1}, -dir * 1.35f * e));
    const float spread = 0.16f * stance;
    s.limbs[limb_index(pb::Limb::leg_left)] = about({0, 0, 1}, -spread);
    s.limbs[limb_index(pb::Limb::leg_right)] = about({0, 0, 1}, spread);
    // Arms stretch over his head into the dive.
    const float reach = 2.3f * e;
    s.limbs[limb_index(pb::Limb::arm_left)] = about({0, 0, 1}, -reach);
    s.limbs[limb_index(pb::Limb::arm_right)] = about({0, 0, 1}, reach);
}

std::optional<Mat4> FigureMotion::adjust(const pb_engine::WorldView& world, const pb::GameObject& part) const {
    // The part, or what it hangs from (a hand on an arm), is a direct child of the figure: it
    // moves as that child moves.
    const pb::GameObject* limb_part = &part;
    const pb::Transform* parent = part.transform().parent();
    for (int up = 0; parent && !parent->object().figure() && up < 3; ++up) {
        limb_part = &parent->object();
        parent = parent->parent();
    }
    if (!parent || !parent->object().figure()) return std::nullopt;
    const pb::GameObject& figure = parent->object();
    const auto it = states_.find(figure.id());
    if (it == states_.end()) return std::nullopt;
    const State& s = it->second;
    const pb::Vec3 at = world.drawn_position(figure);
    const pb::Quat rot = figure.transform().rotation();
    Mat4 m = s.body;
    if (const pb::Renderer* r = limb_part->renderer(); r && r->limb != pb::Limb::none) {
        const pb::Vec3 pivot = r->pivot * figure.transform().lossy_scale().x;
        m = m * Mat4::translation(pivot) * Mat4::rotation(s.limbs[limb_index(r->limb)]) * Mat4::translation(-pivot);
    }
    return Mat4::translation(at) * Mat4::rotation(rot) * m * Mat4::rotation(rot.conjugate()) * Mat4::translation(-at);
}

std::optional<float> FigureMotion::dive_of(const pb::GameObject& figure) const {
    const auto it = states_.find(figure.id());
    if (it == states_.end()) return std::nullopt;
    return it->second.dive;
}

bool FigureMotion::faces(const pb::GameObject& figure, pb::Vec3 heading) const {
    const auto it = states_.find(figure.id());
    if (it == states_.end()) return false;
    const pb::Vec3 local = figure.transform().rotation().conjugate().rotate(heading);
    return std::fabs(wrap(std::atan2(local.x, local.z) - it->second.yaw)) < 0.1f;
}

}  // namespace pb_frontend
