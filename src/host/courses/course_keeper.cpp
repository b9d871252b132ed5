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
            x = u < 0.5 ? -r + 4 * r * u : r - 4 * r * (u - 0.5);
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
    // The ball where the keeper's cycle leaves the rate open: the nearer the side it waits on, the
    // more the keeper is away from it.
    double best = 0, best_error = 1e9;
    for (double b = 0; b <= widest_ball(k) + 1e-9; b += 0.01) {
        k.ball_x = b;
        const double error = std::fabs((1 - blocked_share(plan, k)) - plan.goal_rate);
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

double modelled_goal_rate(const LevelPlan& plan, const KeeperSetup& k) { return 1 - blocked_share(plan, k); }

void start_keeper_in_the_way(const LevelPlan& plan, KeeperSetup& k, double seconds) {
    if (plan.league == "amateur") return;
    const double r = rail_range(k);
    // The keeper leaves its start towards +x: after `seconds` it has run 2 m/s x seconds along its
    // rail, turning at each end.
    double best = 0, best_error = 1e9;
    for (double s = -r; s <= r + 1e-9; s += 0.01) {
        double u = std::fmod(s + r + keeper_rail_speed * seconds, 4 * r);
        const double x = u < 2 * r ? -r + u : 3 * r - u;
        const double error = std::fabs(x - k.ball_x);
        if (error < best_error - 1e-12) {
            best_error = error;
            best = s;
        }
    }
    k.start_x = std::round(best * 100) / 100;
}

}  // namespace pb_courses
