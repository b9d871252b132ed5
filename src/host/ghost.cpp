#include "host/ghost.h"

#include <algorithm>
#include <cmath>

namespace pb_host {

std::optional<Ghost> Ghost::from(const Script& run) {
    Ghost g;
    for (const ScriptEvent& e : run.events)
        if (e.kind == ScriptEvent::Kind::track && (g.points_.empty() || e.game_time > g.points_.back().time))
            g.points_.push_back({e.game_time, e.position});
    if (g.points_.size() < 2) return std::nullopt;
    // A mark is passed when the track first reaches it; between two points the time is in proportion.
    const float z0 = g.points_.front().position.z;
    float next = z0 + mark_spacing;
    for (std::size_t i = 1; i < g.points_.size(); ++i) {
        const Point& a = g.points_[i - 1];
        const Point& b = g.points_[i];
        while (b.position.z >= next) {
            const float dz = b.position.z - a.position.z;
            const double f = dz > 1e-6f ? std::clamp(static_cast<double>((next - a.position.z) / dz), 0.0, 1.0) : 1.0;
            g.mark_times_.push_back(a.time + (b.time - a.time) * f);
            next += mark_spacing;
        }
    }
    return g;
}

std::optional<pb::Vec3> Ghost::position_at(double t) const {
    if (t > points_.back().time) return std::nullopt;
    if (t <= points_.front().time) return points_.front().position;
    const auto later = std::upper_bound(points_.begin(), points_.end(), t,
                                        [](double v, const Point& p) { return v < p.time; });
    const Point& b = *later;
    const Point& a = *(later - 1);
    const float f = static_cast<float>((t - a.time) / (b.time - a.time));
    return a.position + (b.position - a.position) * f;
}

void GhostRace::follow(std::optional<pb::Vec3> player, double t) {
    if (!player) {
        last_.reset();
        return;
    }
    const auto& marks = ghost_.mark_times();
    // Only forward: a player who falls back across a mark is not timed at it again.
    while (splits_.size() < marks.size()) {
        const float mark = ghost_.start_z() + Ghost::mark_spacing * static_cast<float>(splits_.size() + 1);
        if (player->z < mark) break;
        // Timed where the frame crossed it, in proportion, as the ghost's marks are.
        double at = t;
        if (last_ && last_->first.z < mark && player->z > last_->first.z)
            at = last_->second + (t - last_->second) * static_cast<double>((mark - last_->first.z) / (player->z - last_->first.z));
        const std::size_t k = splits_.size();
        splits_.push_back({static_cast<int>(k + 1), at - marks[k], at});
    }
    last_.emplace(*player, t);
}

}  // namespace pb_host
