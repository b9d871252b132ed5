#include "host/courses/course_keeper.h"

#include <algorithm>
#include <cmath>

namespace pb_courses {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double ball_radius = 0.35;
constexpr double keeper_half_width = 0.6;  // at scale 1
constexpr double marker_half_width = 0.1;
// How close the ball may pass the keeper's side and still be stopped: its radius and the keeper's
// depth, which the ball meets a little before the keeper's centre line.
constexpr double block_margin = ball_radius + 0.1;
constexpr int samples = 2000;

double lerp(double a, double b, double t) { return a + (b - a) * t; }

double block_half_width(const KeeperSetup& k) { return keeper_half_width * k.keeper_scale + block_margin; }

// The league keeper's centre runs between -range and +range.
double rail_range(const KeeperSetup& k) { return k.rail - marker_half_width - keeper_half_width * k.keeper_scale; }

// The ball must pass inside the posts.
double widest_ball(const KeeperSetup& k) { return k.goal_half_width - 0.125 - ball_radius - 0.25; }

double blocked_share(const LevelPlan& plan, const KeeperSetup& k) {
    const double half = block_half_width(k);
    int blocked = 0;
    for (int i = 0; i < samples; ++i) {
        const double u = (i + 0.5) / samples;
        double x;
        if (plan.league == "amateur") {
            x = k.start_x + k.sway_axis * k.sway_distance * steady_sine(2 * pi * u);
        } else {
            const double r = rail_range(k);
            x = k.rail_centre + (u < 0.5 ? -r + 4 * r * u : r - 4 * r * (u - 0.5));
        }
        if (std::fabs(x - k.ball_x) < half) ++blocked;
    }
    return static_cast<double>(blocked) / samples;
}

}  // namespace

double steady_sine(double x) {
    // Into [-pi, pi], then into [-pi/2, pi/2] by symmetry; the series is then good to 1e-12.
    const double two_pi = 2 * pi;
    x -= two_pi * std::floor(x / two_pi + 0.5);
    if (x > pi / 2) x = pi - x;
    if (x < -pi / 2) x = -pi - x;
    const double x2 = x * x;
    double term = x, sum = x;
    for (int n = 1; n < 12; ++n) {
        term *= -x2 / ((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

// The gap a goal wall leaves is open while its centre is more than this from the ball's line.
double wall_clearance(const KeeperSetup& k) { return k.wall_width / 2 + ball_radius + 0.05; }

double wall_open_share(const KeeperSetup& k) {
    return k.goal_wall ? (k.wall_reach - wall_clearance(k)) / k.wall_reach : 1.0;
}

// A start on a to-and-fro between -range and +range, leaving towards +x at `speed`, from which the
// mover stands at `target` after `seconds`.
double start_to_be_at(double range, double speed, double seconds, double target) {
    double best = 0, best_error = 1e9;
    for (double s = -range; s <= range + 1e-9; s += 0.01) {
        const double u = std::fmod(s + range + speed * seconds, 4 * range);
        const double x = u < 2 * range ? -range + u : 3 * range - u;
        const double error = std::fabs(x - target);
        if (error < best_error - 1e-12) {
            best_error = error;
            best = s;
        }
    }
    return std::round(best * 100) / 100;
}

KeeperSetup keeper_for(const LevelPlan& plan) {
    KeeperSetup k;
    const double d = plan.difficulty;
    k.goal_half_width = lerp(3.6, 3.1, d);
    k.shot_distance = lerp(7.5, 9.5, d);
    if (plan.league == "amateur") {
        k.sway_distance = 2.3;
        k.sway_period = lerp(3.9, 3.0, std::min(1.0, d * 6));
        k.sway_axis = plan.seed % 2 == 0 ? 1 : -1;
        k.keeper_scale = 1;
    } else {
        k.keeper_scale = lerp(0.95, 1.45, d);
        k.rail = lerp(3.1, 2.5, d);
    }
    // The tightest levels time their shot through the gaps of a goal wall: a gap of the level's
    // window each way at the wall's speed.
    double keeper_rate = plan.goal_rate;
    double widest = widest_ball(k);
    if (plan.window <= 3 && plan.league != "amateur") {
        k.goal_wall = true;
        k.wall_speed = 10 + 2 * (plan.window - 2);
        const int gap_frames = 2 * plan.window + 2;
        k.wall_reach = wall_clearance(k) + gap_frames * k.wall_speed / 2 / 60;
        // The wall needs the middle of the goal: the ball waits there, and the keeper patrols the
        // whole goal line, its markers well clear of the ball's path.
        k.ball_x = 0;
        k.keeper_scale = 1.0;
        k.rail = k.goal_half_width - 0.15;
        k.rail_centre = 0;
        k.keeper_rate = 1 - blocked_share(plan, k);
        return k;
    }
    // The ball where the keeper's cycle leaves the rate open: the nearer the side it waits on, the
    // more the keeper is away from it.
    double best = 0, best_error = 1e9;
    for (double b = 0; b <= widest + 1e-9; b += 0.01) {
        k.ball_x = b;
        const double error = std::fabs((1 - blocked_share(plan, k)) - keeper_rate);
        if (error < best_error - 1e-12) {
            best_error = error;
            best = b;
        }
    }
    k.ball_x = std::round(best * 100) / 100;
    return k;
}

double keeper_period(const LevelPlan& plan, const KeeperSetup& k) {
    if (plan.league == "amateur") return k.sway_period;
    return 4 * rail_range(k) / keeper_rail_speed;
}

double modelled_goal_rate(const LevelPlan& plan, const KeeperSetup& k) {
    return (1 - blocked_share(plan, k)) * wall_open_share(k);
}

void start_keeper_in_the_way(const LevelPlan& plan, KeeperSetup& k, double seconds) {
    if (k.goal_wall) k.wall_start = start_to_be_at(k.wall_reach, k.wall_speed, seconds - 0.1, 0);
    if (plan.league == "amateur") return;
    k.start_x = k.rail_centre + start_to_be_at(rail_range(k), keeper_rail_speed, seconds, k.ball_x - k.rail_centre);
}

}  // namespace pb_courses
