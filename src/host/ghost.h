// The ghost of a best run: where the player's object stood along that run, from the track points of
// its recording (host/script.h), and the marks it passed along the course. It is drawn by the front
// end and reckoned by the host beside the world; nothing of it reaches the world, so a run goes the
// same with a ghost or without (tests/host/ghost_test.cpp holds that to the state hash).
#pragma once

#include <optional>
#include <vector>

#include "host/script.h"
#include "platform/math.h"

namespace pb_host {

class Ghost {
public:
    // Marks stand every `mark_spacing` metres along the course (+z) from where the run started.
    static constexpr float mark_spacing = 10;
    // Track points are taken this often (scaled seconds) while a run is recorded.
    static constexpr double sample_period = 0.1;

    // Null when the recording holds fewer than two track points.
    [[nodiscard]] static std::optional<Ghost> from(const Script& run);

    // Where the ghost stands `t` scaled seconds into the run: between its two track points, at its
    // first before them, and nowhere once its run has ended.
    [[nodiscard]] std::optional<pb::Vec3> position_at(double t) const;
    // The scaled seconds at which the ghost passed each mark, in order.
    [[nodiscard]] const std::vector<double>& mark_times() const { return mark_times_; }
    [[nodiscard]] float start_z() const { return points_.front().position.z; }
    [[nodiscard]] double length() const { return points_.back().time; }
    [[nodiscard]] std::size_t points() const { return points_.size(); }

private:
    struct Point {
        double time;
        pb::Vec3 position;
    };
    std::vector<Point> points_;
    std::vector<double> mark_times_;
};

// The player against a ghost: each mark the player passes gives the seconds behind (+) or ahead
// (-) of the ghost there.
class GhostRace {
public:
    struct Split {
        int mark = 0;       // 1 for the first mark
        double delta = 0;   // player's time minus the ghost's, seconds
        double at = 0;      // the player's time at the mark
    };

    explicit GhostRace(Ghost ghost) : ghost_(std::move(ghost)) {}

    // After each frame: the player's object (none between hand-overs) `t` scaled seconds into the run.
    void follow(std::optional<pb::Vec3> player, double t);
    [[nodiscard]] const Ghost& ghost() const { return ghost_; }
    [[nodiscard]] const std::vector<Split>& splits() const { return splits_; }

private:
    Ghost ghost_;
    std::vector<Split> splits_;
    std::optional<std::pair<pb::Vec3, double>> last_;  // the player the frame before
};

}  // namespace pb_host
