#include "host/courses/course_sections.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>

#include "host/courses/scene_json.h"

namespace pb_courses {

namespace {

using nlohmann::json;

// A flat course and the game's runner (runner_base: mass 0.05, jump force 14, speed 9): the flight of
// one jump by the speed it leaves the ground at, and the speed after a standing start. Measured with
// the headless runner; course_sections_test holds the engine to them.
constexpr std::array<std::array<double, 2>, 10> flights{{
    {0.0, 2.4}, {1.21, 3.77}, {2.41, 5.12}, {3.54, 6.41}, {4.62, 7.73},
    {5.65, 8.65}, {6.62, 9.50}, {7.55, 9.91}, {8.43, 10.13}, {9.01, 10.25}}};
constexpr std::array<std::array<double, 2>, 10> speeds{{
    {0.0, 0.0}, {0.32, 1.21}, {1.24, 2.41}, {2.75, 3.54}, {4.82, 4.62},
    {7.40, 5.65}, {10.49, 6.62}, {14.05, 7.55}, {18.06, 8.43}, {22.48, 9.01}}};

template <std::size_t N>
double interpolate(const std::array<std::array<double, 2>, N>& table, double x) {
    if (x <= table.front()[0]) return table.front()[1];
    for (std::size_t i = 1; i < N; ++i)
        if (x <= table[i][0]) {
            const double t = (x - table[i - 1][0]) / (table[i][0] - table[i - 1][0]);
            return table[i - 1][1] + t * (table[i][1] - table[i - 1][1]);
        }
    return table.back()[1];
}

// The lanes of the course: three across, two metres apart.
constexpr double side_lane = 2.0;

// A phase in [0, 1) as the start of a slider whose centre runs between -reach and +reach: the first
// half of the phases go towards +x from -reach, the second half back from +reach.
struct SliderStart {
    double x;
    double direction;
};
SliderStart slider_start(double phase, double reach) {
    if (phase < 0.5) return {-reach + 4 * reach * phase, 1};
    return {reach - 4 * reach * (phase - 0.5), -1};
}

class Builder {
public:
    Builder(const SectionRequest& q, Section& s) : q_(q), s_(s) {
        s_.kind = q.kind;
        s_.name = q.name;
        s_.z0 = q.z0;
        rng_ = CourseRandom(q.seed);
    }

    [[nodiscard]] double param(const std::string& name) const {
        return q_.catalogue->value(q_.kind, name, q_.difficulty);
    }
    [[nodiscard]] double phase(int i) const {
        return i < static_cast<int>(q_.phases.size()) ? q_.phases[i] : 0.5;
    }
    [[nodiscard]] const LeagueLook& look() const { return *q_.look; }
    [[nodiscard]] double z(double local) const { return q_.z0 + local; }
    [[nodiscard]] std::string part(const std::string& suffix) const { return q_.name + suffix; }
    CourseRandom& rng() { return rng_; }

    void add(json object) { s_.objects.push_back(std::move(object)); }
    void floor(const std::string& suffix, double x, double z_from, double z_to, double width) {
        add(grass_box(part(suffix), {x, -0.5, z((z_from + z_to) / 2)}, {width, 1, z_to - z_from}, look().grass));
        s_.floors.push_back({x - width / 2, x + width / 2, z(z_from), z(z_to), 0});
    }
    struct PrefabFloor {
        const char* name;
        double z_from, z_to;
        const char* tag = "Ground";
    };
    // A prefab placed at the section's start, with the league's grass on its named floors and their
    // colliding left to the layout.
    json& prefab(const std::string& prefab_name, const std::vector<PrefabFloor>& floors, json overrides = json::object()) {
        for (const PrefabFloor& f : floors) {
            if (std::string(f.tag) == "Ground") overrides[f.name]["render"]["color"] = look().grass;
            overrides[f.name]["collider"]["enabled"] = false;
            FloorSpan span{-half_width, half_width, z(f.z_from), z(f.z_to), 0};
            span.tag = f.tag;
            s_.floors.push_back(span);
        }
        json use = prefab_use(prefab_name, q_.name, {0, 0, q_.z0});
        if (!overrides.empty()) use["overrides"] = std::move(overrides);
        add(std::move(use));
        return s_.objects.back();
    }
    void jump(double local_center, double takeoff_min_local = -1e9) {
        RouteJump j;
        j.z_center = z(local_center);
        if (takeoff_min_local > -1e8) j.takeoff_min = z(takeoff_min_local);
        s_.jumps.push_back(j);
    }
    void lane(double local_from, double local_by, double x) { s_.lanes.push_back({z(local_from), z(local_by), x}); }
    void no_jump(double local_from, double local_to) { s_.no_jumps.push_back({z(local_from), z(local_to)}); }
    TimedPart& timed(const std::string& what, TimedMode mode, double local_from, double local_to) {
        TimedPart t;
        t.what = q_.name + " " + what;
        t.mode = mode;
        t.phase = s_.phases++;
        t.z_from = z(local_from);
        t.z_to = z(local_to);
        s_.timed.push_back(t);
        return s_.timed.back();
    }
    void length(double l) { s_.length = l; }
    void hazards(int n) { s_.hazards = n; }
    // A side lane other than the one the runner is in, so that the section asks for a move.
    [[nodiscard]] double other_side() { return q_.lane_in > 0.5 ? -side_lane : q_.lane_in < -0.5 ? side_lane : (rng_.coin() ? side_lane : -side_lane); }

    const SectionRequest& q_;
    Section& s_;
    CourseRandom rng_{0};
};

// ---- the kinds -------------------------------------------------------------------------------------

// Two narrow beams in lanes that do not overlap, joined by a full-width landing: whoever holds one
// line across the course falls off one of them, and each beam is longer than any jump at the speed
// the runner has there. A pit close under them ends such a fall at once.
void beam_jog(Builder& b) {
    const double w = b.param("width");
    const double first = b.param("first"), landing = b.param("landing");
    const double second = 13.5;
    // The beams' near edges 1.5 m apart: a runner rides an edge with its centre up to its radius
    // (0.5 m) beyond it, so no one line across the course is carried by both.
    const double a = (b.rng().coin() ? 1 : -1) * (w / 2 + 0.75);
    const double length = first + landing + second;
    b.floor("BeamA", a, 0, first, w);
    b.floor("Landing", 0, first, first + landing, 2 * half_width);
    b.floor("BeamB", -a, first + landing, length, w);
    b.add(failure_surface(b.part("Pit"), {0, -1.45, b.z(length / 2)}, {2 * half_width + 2, 0.5, length}, b.look().under));
    b.s_.entry_x = a;
    b.lane(first + 0.3, first + landing - 0.3, -a);
    b.s_.exit_x = -a;
    b.s_.opens_in_open = false;
    b.s_.ends_in_open = false;
    b.length(length);
}

void gap_of(Builder& b, double g) {
    b.floor("Before", 0, 0, 3, 2 * half_width);
    b.floor("After", 0, 3 + g, 6 + g, 2 * half_width);
    b.add(render_box(b.part("EdgeBefore"), {0, 0.01, b.z(2.9)}, {8, 0.02, 0.2}, "#ffb300", false));
    b.add(render_box(b.part("EdgeAfter"), {0, 0.01, b.z(3.1 + g)}, {8, 0.02, 0.2}, "#ffb300", false));
    b.jump(3 + g / 2);
    b.length(6 + g);
    b.s_.opens_in_open = b.s_.ends_in_open = false;
}

void gap(Builder& b) { gap_of(b, b.param("gap")); }
void long_jump(Builder& b) { gap_of(b, b.q_.precision_gap > 0 ? b.q_.precision_gap : 8.0); }

void low_wall(Builder& b) {
    b.prefab("low_wall", {{"@Floor", 0, 8}});
    b.jump(4);
    b.length(8);
    b.hazards(1);
}

void double_wall(Builder& b) {
    const double s = b.param("spacing");
    b.floor("Floor", 0, 0, 6 + s, 2 * half_width);
    for (int i = 0; i < 2; ++i)
        b.add(hazard_box(b.part("Wall" + std::to_string(i + 1)), {0, 0.3, b.z(3 + i * s)}, {8, 0.6, 0.4}, "#e53935"));
    b.jump(3 + s / 2);
    b.length(6 + s);
    b.hazards(2);
}

// Tall walls across the course with one opening each, the openings in alternate lanes.
void slalom(Builder& b) {
    const int gates = static_cast<int>(std::lround(b.param("gates")));
    const double opening = b.param("opening");
    const double spacing = 8.5, lane = 1.25;
    double x = b.q_.lane_in > 0 ? lane : -lane;
    if (b.rng().coin()) x = -x;
    const double length = 3 + spacing * (gates - 1) + 3;
    b.floor("Floor", 0, 0, length, 2 * half_width);
    for (int i = 0; i < gates; ++i) {
        const double zg = 3 + spacing * i;
        const double left_w = x - opening / 2 + half_width, right_w = half_width - (x + opening / 2);
        const std::string n = "Gate" + std::to_string(i + 1);
        b.add(hazard_box(b.part(n + "L"), {-half_width + left_w / 2, 1.5, b.z(zg)}, {left_w, 3, 0.4}, "#c62828"));
        b.add(hazard_box(b.part(n + "R"), {half_width - right_w / 2, 1.5, b.z(zg)}, {right_w, 3, 0.4}, "#c62828"));
        if (i == 0) b.s_.entry_x = x;
        else b.lane(zg - spacing + 0.5, zg - 0.8, x);
        x = -x;
    }
    b.s_.exit_x = -x;
    b.s_.opens_in_open = false;
    b.length(length);
    b.hazards(gates);
}

void beam(Builder& b) {
    const double w = b.param("width"), l = b.param("length");
    const double x = b.other_side() * 0.75;
    b.floor("Beam", x, 0, l, w);
    b.s_.entry_x = b.s_.exit_x = x;
    b.s_.opens_in_open = b.s_.ends_in_open = false;
    b.length(l);
}

// Posts a jump apart at the speed the runner arrives with, in alternate lanes: each flight also
// carries the runner across to the next post, and each post leaves room to land and roll before
// the next jump.
void stepping_posts(Builder& b) {
    const int posts = static_cast<int>(std::lround(b.param("posts")));
    const double post = b.param("post");
    const double roll = 2.0;  // from landing to the next take-off
    const double pitch = flight_distance(b.q_.speed) + roll;
    // The first take-off has as much floor beyond it as each post has: a late start moves it on.
    double centre = 1.5;
    b.floor("Before", 0, 0, centre + post / 2, 2 * half_width);
    double x = b.other_side() / 2;
    for (int i = 0; i <= posts; ++i) {
        const double next = centre + pitch;
        const double takeoff = centre + roll / 2, landing = next - roll / 2;
        b.jump((centre + next) / 2);
        if (i < posts) {
            const std::string n = "Post" + std::to_string(i + 1);
            b.floor(n, x, next - post / 2, next + post / 2, 2.2);
            b.add(render_box(b.part(n + "Column"), {x, -3.5, b.z(next)}, {1.6, 5, post - 0.6}, "#8d6e63"));
            b.lane(takeoff - 0.3, landing + 0.3, x);
            x = -x;
        }
        centre = next;
    }
    b.floor("After", 0, centre - 2.5, centre + 2, 2 * half_width);
    b.s_.exit_x = -x;
    b.s_.opens_in_open = false;
    b.length(centre + 2);
}

json slider_fields(const std::string& type, double speed) {
    return json::array({{{"type", type}, {"fields", {{"platform_hiz", round3(speed)}}}}});
}

void slider_crossing(Builder& b) {
    const double speed = b.param("speed");
    json ov = json::object();
    for (int i = 0; i < 2; ++i) {
        const std::string p = i == 0 ? "@Plat1" : "@Plat2";
        const SliderStart s = slider_start(b.phase(i), 1.6);
        ov[p]["position"] = vec3({s.x, -0.25, i == 0 ? 4.5 : 9.5});
        ov[p]["components"] = slider_fields("platform_2", s.direction * speed);
        b.timed(i == 0 ? "first platform" : "second platform", TimedMode::platform, i == 0 ? 1.5 : 6.8,
                i == 0 ? 7.0 : 12.3);
    }
    b.prefab("slider_crossing", {{"@Before", 0, 2}, {"@After", 12, 14}}, ov);
    b.s_.opens_in_open = b.s_.ends_in_open = false;
    b.length(14);
}

void ferry_at(Builder& b, double speed, int phase) {
    const SliderStart s = slider_start(b.phase(phase), 1.5);
    json ov;
    ov["@Deck"]["position"] = vec3({s.x, -0.25, 6});
    ov["@Deck"]["components"] = slider_fields("dönmeplatform", s.direction * speed);
    b.prefab("ferry", {{"@Before", 0, 2}, {"@After", 10, 12}}, ov);
    b.timed("deck", TimedMode::platform, 1.5, 10.3);
}

void ferry(Builder& b) {
    ferry_at(b, b.param("speed"), 0);
    b.s_.opens_in_open = b.s_.ends_in_open = false;
    b.length(12);
}

void sliding_wall(Builder& b) {
    const SliderStart s = slider_start(b.phase(0), 3.8);
    json ov;
    ov["@Bar"]["position"] = vec3({s.x, 0.55, 4});
    ov["@Bar"]["components"] = slider_fields("platform1", s.direction * b.param("speed"));
    b.prefab("sliding_wall", {{"@Floor", 0, 8}}, ov);
    b.jump(4);
    b.timed("bar", TimedMode::jump, 1.5, 6.5).route_item = 0;
    b.length(8);
    b.hazards(1);
}

json high_bar_use(Builder& b, const std::string& name, double local_z, double speed, int phase) {
    const SliderStart s = slider_start(b.phase(phase), 3.9);
    json ov;
    ov["@Bar"]["position"] = vec3({s.x, 1.55, 0});
    ov["@Bar"]["components"] = slider_fields("platform1", s.direction * speed);
    json use = prefab_use("high_bar", name, {0, 0, b.z(local_z)});
    use["overrides"] = ov;
    return use;
}

// A bar sweeping across at the height of a jump: a rolling runner passes under it, a jumping one
// does not.
void high_bar(Builder& b) {
    b.floor("Floor", 0, 0, 8, 2 * half_width);
    b.add(high_bar_use(b, b.part("Sweep"), 4, b.param("speed"), 0));
    b.no_jump(-1, 9);
    b.timed("high bar", TimedMode::duck, 1.5, 6.5);
    b.length(8);
    b.hazards(1);
}

// A low roof, then a gap right where it ends: no jump under the roof, and the jump at its edge.
void ceiling_gap(Builder& b) {
    const double roof = b.param("roof"), g = b.param("gap");
    b.floor("Under", 0, 0, roof, 2 * half_width);
    b.floor("After", 0, roof + g, roof + g + 3, 2 * half_width);
    json use = prefab_use("roof", b.part("Roof"), {0, 1.45, b.z(roof / 2)});
    use["collider"]["size"] = vec3({8.4, 0.3, roof});
    use["render"]["size"] = vec3({8.4, 0.3, roof});
    b.add(use);
    for (double x : {-4.1, 4.1})
        for (double zz : {0.2, roof - 0.2})
            b.add(render_box(b.part(x < 0 ? "PostL" : "PostR") + (zz < 1 ? "1" : "2"), {x, 0.65, b.z(zz)}, {0.2, 1.3, 0.2}, "#8d6e63"));
    b.no_jump(-2, roof - 0.2);
    b.jump(roof + g / 2, roof + 0.15);
    b.s_.opens_in_open = b.s_.ends_in_open = false;
    b.length(roof + g + 3);
    b.hazards(1);
}

void walkers(Builder& b) {
    const double speed = b.param("speed");
    json ov;
    for (int i = 0; i < 2; ++i) {
        const std::string w = i == 0 ? "@Walker1" : "@Walker2";
        const SliderStart s = slider_start(b.phase(i), 3.5);
        ov[w]["position"] = vec3({s.x, 0.96, i == 0 ? 4.0 : 8.0});
        if (i == 0)
            ov[w]["components"] = json::array({{{"type", "oyuncu_hareket_engel"}, {"fields", {{"oyuncu_hiz", round3(s.direction * speed)}}}}});
        else
            ov[w]["components"] = json::array({{{"type", "oyuncu_1"}, {"fields", {{"oyuncu_hiz", round3(s.direction * speed)}}}}});
        for (const char* piece : {"Shirt", "ArmLeft", "ArmRight"}) ov[w + "Figure" + piece]["render"]["color"] = b.look().shirt;
        ov[w + "FigureShorts"]["render"]["color"] = b.look().shorts;
        b.timed(i == 0 ? "first walker" : "second walker", TimedMode::avoid, i == 0 ? 2 : 6, i == 0 ? 6 : 10);
    }
    b.prefab("walkers", {{"@Floor", 0, 12}}, ov);
    b.s_.entry_x = b.q_.lane_in;
    b.length(12);
    b.hazards(2);
}

void runners(Builder& b) {
    const double period = b.param("period");
    json ov;
    for (int i = 0; i < 2; ++i) {
        const std::string r = i == 0 ? "@Runner1" : "@Runner2";
        // Their sway starts with the level; its period and side decide where they are when the runner comes.
        const double p = b.phase(i);
        const double side = p < 0.5 ? 1 : -1;
        const double t = period * (0.85 + 0.6 * (p < 0.5 ? p : p - 0.5));
        ov[r]["animator"]["sway"] = {{"axis", vec3({side, 0, 0})}, {"distance", 3.2}, {"period", round3(t)}};
        for (const char* piece : {"Shirt", "ArmLeft", "ArmRight"}) ov[r + "Figure" + piece]["render"]["color"] = b.look().shirt;
        ov[r + "FigureShorts"]["render"]["color"] = b.look().shorts;
        b.timed(i == 0 ? "first runner" : "second runner", TimedMode::avoid, i == 0 ? 2 : 6, i == 0 ? 6 : 10);
    }
    b.prefab("runners", {{"@Floor", 0, 12}}, ov);
    b.length(12);
    b.hazards(2);
}

// Ropes turning about a post between two stops: a phase is a start angle and a direction.
void rope_start(json& ov, double phase, double speed, const std::vector<std::string>& ropes, double swing) {
    const double angle = phase < 0.5 ? -swing + 4 * swing * phase : swing - 4 * swing * (phase - 0.5);
    const double direction = phase < 0.5 ? 1 : -1;
    for (std::size_t i = 0; i < ropes.size(); ++i)
        ov[ropes[i]]["rotation"] = vec3({0, i % 2 == 0 ? angle : -angle, 0});
    ov[ropes[0]]["components"] = json::array({{{"type", "ip_hareket"}, {"fields", {{"platform_hiz", round3(-direction * speed)}}}}});
}

void rope_passage(Builder& b) {
    json ov;
    rope_start(ov, b.phase(0), b.param("speed"), {"@Rope", "@Rope1", "@Rope2"}, 20);
    b.prefab("rope_passage", {{"@Floor", 0, 38}}, ov);
    for (double zz : {6.0, 19.0, 32.0}) b.jump(zz);
    b.s_.entry_x = -0.5;
    b.timed("ropes", TimedMode::avoid, 2, 36);
    b.length(38);
    b.hazards(3);
}

void rope_sweep(Builder& b) {
    b.floor("Floor", 0, 0, 18, 2 * half_width);
    json ov;
    rope_start(ov, b.phase(0), b.param("speed"), {"@Rope", "@Rope1"}, 20);
    json use = prefab_use("rope_sweep", b.part("Ropes"), {0, 0, b.z(3)});
    use["overrides"] = ov;
    b.add(use);
    b.jump(3);
    b.jump(15);
    b.timed("ropes", TimedMode::avoid, 0, 18);
    b.length(18);
    b.hazards(2);
}

void swing_start(json& ov, double phase, double speed, const std::vector<std::string>& seats, double swing) {
    const double angle = phase < 0.5 ? -swing + 4 * swing * phase : swing - 4 * swing * (phase - 0.5);
    const double direction = phase < 0.5 ? 1 : -1;
    for (std::size_t i = 0; i < seats.size(); ++i) ov[seats[i]]["rotation"] = vec3({i % 2 == 0 ? angle : -angle, 0, 0});
    ov[seats[0]]["components"] = json::array({{{"type", "salincak"}, {"fields", {{"platform_hiz", round3(direction * speed)}}}}});
}

void swings(Builder& b) {
    json ov;
    swing_start(ov, b.phase(0), b.param("speed"), {"@Seat", "@Seat1", "@Seat2"}, 12);
    b.prefab("swings", {{"@Floor", 0, 36}}, ov);
    // The seats hang low all through their swing: each is jumped.
    for (double zz : {5.0, 18.0, 31.0}) b.jump(zz);
    b.s_.entry_x = 0;
    b.timed("swing seats", TimedMode::avoid, 1, 35);
    b.length(36);
    b.hazards(3);
}

void pendulum_row(Builder& b) {
    b.floor("Floor", 0, 0, 18, 2 * half_width);
    json ov;
    swing_start(ov, b.phase(0), b.param("speed"), {"@Seat", "@Seat1", "@Seat2"}, 30);
    json use = prefab_use("pendulum_row", b.part("Row"), {0, 0, b.z(3)});
    use["overrides"] = ov;
    b.add(use);
    b.no_jump(0, 18);
    b.timed("pendulums", TimedMode::avoid, 0, 18);
    b.length(18);
    b.hazards(3);
}

void spinner(Builder& b, const std::string& prefab_name, const std::string& part, double turn, double speed,
             const std::string& type) {
    json ov;
    ov[part]["rotation"] = vec3({0, 0, b.phase(0) * turn});
    if (!type.empty())
        ov[part]["components"] = json::array({{{"type", type}, {"fields", {{"dönme_hiz", round3(speed)}}}}});
    b.prefab(prefab_name, {{"@Floor", 0, 10}}, ov);
}

void propeller(Builder& b) {
    spinner(b, "propeller", "@Blade", 180, b.param("speed"), "dönme_engel");
    b.s_.entry_x = 0;
    b.timed("blade", TimedMode::avoid, 2, 8);
    b.length(10);
    b.hazards(1);
}

void windmill(Builder& b) {
    spinner(b, "windmill", "@Mill", 180, 0, "");
    b.s_.entry_x = 0;
    b.timed("sail", TimedMode::avoid, 2, 8);
    b.length(10);
    b.hazards(1);
}

void big_propeller(Builder& b) {
    b.floor("Floor", 0, 0, 10, 2 * half_width);
    json ov;
    ov["@Fan"]["rotation"] = vec3({0, 0, b.phase(0) * 180});
    ov["@Fan"]["components"] = json::array({{{"type", "dönme_engel"}, {"fields", {{"dönme_hiz", round3(b.param("speed"))}}}}});
    json use = prefab_use("big_propeller", b.part("Fan"), {0, 0, b.z(5)});
    use["overrides"] = ov;
    b.add(use);
    b.no_jump(0, 10);
    b.timed("big blade", TimedMode::avoid, 2, 8);
    b.length(10);
    b.hazards(1);
}

// The eight launcher balls, each with the fixed point it is put back to (local to its parent).
struct LauncherBall {
    const char* type;
    double x, y, z;
};
constexpr LauncherBall launcher_balls[] = {
    {"top_fırlatma", 4.09218, -7.535168, 23.24}, {"top_firlatma_2", 4.09218, -7.535168, 33},
    {"topatis_4", 4.093418, -7.535168, 34.35467}, {"top_firlatma3", 4.093418, -7.535168, 46.29466},
    {"top_firlatma_4", 4.99, -7.23, 52.66},       {"top_firlatma_5", 4.99, -8.35, 72.6},
    {"top_firlatma6", 4.99, -8.35, 104.73},       {"top_firlatma_lvl3", 0.789, 0.712, -0.076}};

// A ball that drops from `height` onto the track at (x, local z) and is put back up each time it lands.
void launcher(Builder& b, int which, double x, double local_z, double height, double phase) {
    const LauncherBall& ball = launcher_balls[which % 8];
    json use = prefab_use("launcher", b.part("Launcher" + std::to_string(b.s_.launchers_used + 1)),
                          {x - ball.x, height - ball.y, b.z(local_z) - ball.z});
    // Each drop from the reset point takes the same time; the phase sets how long the first drop
    // takes, from nothing to one whole drop, so that the phases are spread evenly in time.
    const double g = 9.81, radius = 0.4;
    const double drop = std::sqrt(2 * (height - radius) / g);
    const double first = phase * drop;
    const double start = ball.y - height + radius + 0.5 * g * first * first;
    use["overrides"]["@Ball"] = {{"position", vec3({ball.x, start, ball.z})},
                                 {"components", json::array({{{"type", ball.type}}})}};
    b.add(use);
    ++b.s_.launchers_used;
}

void launch_track(Builder& b) {
    b.prefab("launch_track", {{"@Floor", 0, 12, "Zemin"}});
    const double x = b.q_.lane_in;
    launcher(b, b.q_.launcher_class, x, 6, b.param("height"), b.phase(0));
    b.timed("launcher", TimedMode::avoid, 3, 9);
    b.s_.lands_jumps = false;
    b.length(12);
    b.hazards(1);
}

void crossfire(Builder& b) {
    b.prefab("launch_track", {{"@Floor", 0, 12, "Zemin"}});
    const double h = b.param("height");
    const double lanes[] = {-side_lane, 0, side_lane};
    for (int i = 0; i < 3; ++i) {
        launcher(b, b.q_.launcher_class + i, lanes[i], 4 + 2 * i, h, b.phase(i));
        b.timed("launcher " + std::to_string(i + 1), TimedMode::avoid, 1 + 2 * i, 7 + 2 * i);
    }
    b.s_.lands_jumps = false;
    b.length(12);
    b.hazards(3);
}

// A wall half the course wide slides to and fro: the runner must be in the half it leaves open.
void sliding_gate(Builder& b) {
    const double target = b.other_side() * 1.3;
    b.floor("Floor", 0, 0, 10, 2 * half_width);
    const SliderStart s = slider_start(b.phase(0), 4.1);
    json ov;
    ov["@Gate"]["position"] = vec3({s.x, 1.4, 0});
    ov["@Gate"]["components"] = slider_fields("platform1", s.direction * b.param("speed"));
    json use = prefab_use("sliding_gate", b.part("Gate"), {0, 0, b.z(7)});
    use["overrides"] = ov;
    b.add(use);
    b.lane(0.3, 6.2, target);
    b.s_.exit_x = target;
    b.timed("gate", TimedMode::lane, 4, 9).route_item = 0;
    b.no_jump(0, 10);
    b.length(10);
    b.hazards(1);
}

void ferry_sweeper(Builder& b) {
    ferry_at(b, b.param("speed"), 0);
    b.add(high_bar_use(b, b.part("Sweep"), 6, b.param("bar"), 1));
    b.no_jump(1, 11);
    b.timed("bar over the deck", TimedMode::duck, 3, 9);
    b.s_.opens_in_open = b.s_.ends_in_open = false;
    b.length(12);
    b.hazards(1);
}

void boss(Builder& b) {
    b.floor("Floor", 0, 0, 10, 2 * half_width);
    const double p = b.phase(0);
    const double period = b.param("period") * (0.85 + 0.6 * (p < 0.5 ? p : p - 0.5));
    json use = prefab_use("boss", b.part("Boss"), {0, 1.44, b.z(5)});
    use["animator"] = {{"sway", {{"axis", vec3({p < 0.5 ? 1.0 : -1.0, 0, 0})}, {"period", round3(period)}}}};
    use["overrides"] = json::object();
    for (const char* piece : {"Shirt", "ArmLeft", "ArmRight"}) use["overrides"]["@Figure" + std::string(piece)]["render"]["color"] = b.look().shirt;
    use["overrides"]["@FigureShorts"]["render"]["color"] = b.look().shorts;
    b.add(use);
    b.s_.entry_x = 0;
    b.timed("big opponent", TimedMode::avoid, 3, 7);
    b.no_jump(0, 10);
    b.length(10);
    b.hazards(1);
}

using BuildFn = void (*)(Builder&);
struct KindCode {
    BuildFn build;
    int phases;
};

const std::map<std::string, KindCode>& kinds() {
    static const std::map<std::string, KindCode> table{
        {"beam_jog", {beam_jog, 0}},         {"gap", {gap, 0}},
        {"long_jump", {long_jump, 0}},       {"low_wall", {low_wall, 0}},
        {"double_wall", {double_wall, 0}},   {"slalom", {slalom, 0}},
        {"beam", {beam, 0}},                 {"stepping_posts", {stepping_posts, 0}},
        {"slider_crossing", {slider_crossing, 2}}, {"ferry", {ferry, 1}},
        {"sliding_wall", {sliding_wall, 1}}, {"high_bar", {high_bar, 1}},
        {"ceiling_gap", {ceiling_gap, 0}},   {"walkers", {walkers, 2}},
        {"runners", {runners, 2}},           {"rope_passage", {rope_passage, 1}},
        {"rope_sweep", {rope_sweep, 1}},     {"swings", {swings, 1}},
        {"pendulum_row", {pendulum_row, 1}}, {"propeller", {propeller, 1}},
        {"big_propeller", {big_propeller, 1}}, {"windmill", {windmill, 1}},
        {"launch_track", {launch_track, 1}}, {"crossfire", {crossfire, 3}},
        {"sliding_gate", {sliding_gate, 1}}, {"ferry_sweeper", {ferry_sweeper, 2}},
        {"boss", {boss, 1}},
    };
    return table;
}

}  // namespace

const char* timed_mode_name(TimedMode mode) {
    switch (mode) {
        case TimedMode::avoid: return "avoid";
        case TimedMode::jump: return "jump";
        case TimedMode::duck: return "duck";
        case TimedMode::platform: return "platform";
        case TimedMode::lane: return "lane";
    }
    return "?";
}

bool buildable(const std::string& kind) { return kinds().count(kind) > 0; }

int phase_count(const std::string& kind) {
    const auto it = kinds().find(kind);
    return it == kinds().end() ? 0 : it->second.phases;
}

Section build_section(const SectionRequest& request, std::string* error) {
    Section s;
    const auto it = kinds().find(request.kind);
    if (it == kinds().end()) {
        if (error) *error = "no section kind \"" + request.kind + "\"";
        return s;
    }
    if (!request.catalogue->kind(request.kind)) {
        if (error) *error = "the catalogue has no kind \"" + request.kind + "\"";
        return s;
    }
    Builder b(request, s);
    it->second.build(b);
    if (error) error->clear();
    return s;
}

double flight_distance(double speed) { return interpolate(flights, speed); }

double speed_after(double metres) { return interpolate(speeds, metres); }

}  // namespace pb_courses
