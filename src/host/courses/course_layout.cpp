/*
 * Turns a plan and its tuning into a Course: the sections in running order, the route and timed
 * parts in whole-course numbering, and the scene as JSON. lay_out walks the plan's kinds with a
 * running z and lane, puts run strips between sections where the last one leaves too little room,
 * and then sets the shot zone, ball and goal beyond the end. Floors are gathered apart from the
 * drawn objects and merged before they become colliders, since the ball's height is read from the
 * merged result. scene_text is a separate step that writes such a scene as text with a fixed key
 * order.
 */
#include "host/courses/course_layout.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "host/courses/scene_json.h"

namespace pb_courses {

namespace {

using nlohmann::json;

constexpr double start_pad_end = 3.5;  // the runner starts at z = 2 on a pad to here
constexpr double strip = 10;            // a run strip
// From one jump's centre to the next: a flight at full speed, a landing and room to take off again.
constexpr double jump_to_jump = 13.5;
// Kept clear between a landing or take-off and a floor that no jump may land on, on either side of
// it.
constexpr double landing_room = 1.0;

// Turns "run_strip" into "RunStrip". The shift to upper case is plain ASCII arithmetic, so each
// word of a kind has to start with a letter from a to z.
std::string camel(const std::string& kind) {
    std::string out;
    bool up = true;
    for (char c : kind) {
        if (c == '_') {
            up = true;
            continue;
        }
        out += up ? static_cast<char>(c - 'a' + 'A') : c;
        up = false;
    }
    return out;
}

// The first and last of what a section asks, in course coordinates.
struct Reach {
    // The values of 1e9 and -1e9 stand for "the section asks for none of these"; room_needed tests
    // against 1e8 before it uses a first_ value.
    double first_jump = 1e9, last_jump = -1e9;
    double first_takeoff = 1e9;  // the earliest a flight can start
    double first_no_jump = 1e9, last_no_jump = -1e9;
};
Reach reach_of(const Section& s) {
    Reach r;
    const double half = flight_distance(9) / 2;
    for (const RouteJump& j : s.jumps) {
        r.first_jump = std::min(r.first_jump, j.z_center);
        r.last_jump = std::max(r.last_jump, j.z_center);
        // A flight is centred on its jump, so it starts half a flight before the centre, but not
        // before takeoff_min. With a half flight of 4, a jump centred at 50 with a takeoff_min of
        // 47 can start at 47, not at 46.
        r.first_takeoff = std::min(r.first_takeoff, std::max(j.z_center - half, j.takeoff_min));
    }
    for (const NoJump& n : s.no_jumps) {
        r.first_no_jump = std::min(r.first_no_jump, n.z_from);
        r.last_no_jump = std::max(r.last_no_jump, n.z_to);
    }
    return r;
}

// What came before a section: the last jump, the end of the last stretch without jumps, the end of
// the last floor no jump may land on.
struct Behind {
    // At -1e9 every distance worked out from these comes out hugely negative, so nothing is asked
    // of the first section.
    double last_jump = -1e9;
    double no_jump_end = -1e9;
    double no_landing_end = -1e9;
};

// How far a section placed at its current start must move down the course for what it asks to fit
// after what came before.
double room_needed(const Section& s, const Behind& behind) {
    const Reach r = reach_of(s);
    const double half = flight_distance(9) / 2;
    double need = 0;
    if (r.first_jump < 1e8) {
        // With the last jump centred at 40 and this section's first at 45, 40 + 13.5 - 45 asks for
        // 8.5 more.
        need = std::max(need, behind.last_jump + jump_to_jump - r.first_jump);
        // Take-off has to wait until the stretch without jumps is over, so the limit is set
        // against the earliest take-off and not against the jump's centre.
        need = std::max(need, behind.no_jump_end + 0.5 - r.first_takeoff);
        need = std::max(need, behind.no_landing_end + landing_room - r.first_takeoff);
    }
    // The last flight comes down half a flight after its centre; it must be over before a stretch
    // without jumps begins.
    if (r.first_no_jump < 1e8) need = std::max(need, behind.last_jump + half + 0.5 - r.first_no_jump);
    // A floor that takes no landings counts from its very start, so the last flight has to land
    // short of z0 even if the section itself has no jumps.
    if (!s.lands_jumps) need = std::max(need, behind.last_jump + half + landing_room - s.z0);
    return need;
}

json figure_colours(const LeagueLook& look) {
    // Starts as null; the JSON library turns it into an object at the first access by key.
    json ov;
    for (const char* part : {"@Shirt", "@ArmLeft", "@ArmRight"}) ov[part]["render"]["color"] = look.shirt;
    ov["@Shorts"]["render"]["color"] = look.shorts;
    return ov;
}

// A run strip, drawn; its floor collides as part of the layout's floors.
json run_strip(const std::string& name, double z, const LeagueLook& look) {
    json use = prefab_use("run_strip", name, {0, 0, z});
    use["overrides"]["@Floor"]["render"]["color"] = look.grass;
    // The merged floor box lies in the same place and does the colliding. A second collider here
    // would bring back the seams that merging takes away.
    use["overrides"]["@Floor"]["collider"]["enabled"] = false;
    return use;
}

// Floors that meet end to end, of one width and one kind, become one box; where a floor meets one
// of another width or kind, it stands 2 mm lower, so that a ball rolling over the seam drops onto it
// instead of running into its edge.
std::vector<FloorSpan> merged(std::vector<FloorSpan> spans) {
    // Joining looks for a box that ends where the next span starts, so spans have to come in order
    // of z. The stable sort keeps spans with equal starts in the order they were added, and the
    // output the same from run to run.
    std::stable_sort(spans.begin(), spans.end(), [](const FloorSpan& a, const FloorSpan& b) { return a.z_from < b.z_from; });
    std::vector<FloorSpan> out;
    auto same = [](double a, double b) { return std::fabs(a - b) < 1e-6; };
    for (const FloorSpan& s : spans) {
        bool joined = false;
        // Looks through all boxes so far, not just the last one, because floors of different
        // widths or kinds can lie side by side and each row has to grow on its own.
        for (FloorSpan& m : out)
            if (same(m.x_low, s.x_low) && same(m.x_high, s.x_high) && m.tag == s.tag && same(m.z_to, s.z_from)) {
                m.z_to = s.z_to;
                joined = true;
                break;
            }
        if (!joined) out.push_back(s);
    }
    // Boxes are still in order of z here, so the one before a seam already has its final height
    // and the steps add up: tops of 0, 0, 0 in three unlike floors in a row become 0, -0.002 and
    // -0.004. Floors that only touch end to end without sharing any width are left alone.
    for (FloorSpan& m : out)
        for (const FloorSpan& before : out)
            if (&before != &m && same(before.z_to, m.z_from) && before.x_low < m.x_high && m.x_low < before.x_high)
                m.top = std::min(m.top, before.top - 0.002);
    return out;
}

// The level's way out, by league: replay the same level, return to the league's select.
json panels(const LevelPlan& plan) {
    // Buttons are wired by overrides on one shared prefab. A menu target is set for the
    // professional leagues and league1; for the intro and the amateur league it stays empty and
    // the menu buttons get no override.
    json use = {{"name", "Panels"}, {"prefab", "level_panels"}};
    json ov = json::object();
    std::string replay, menu;
    if (plan.intro) {
        replay = "LevelNav.antrenman_tamam.tekrar_oyna";
    } else if (plan.professional()) {
        // Drops the first six characters of the league's name and keeps the rest as the season, so
        // a name of the form "league2" gives "sezon2". A name shorter than six characters would
        // make substr throw.
        const std::string season = "sezon" + plan.league.substr(6);
        ov["LevelNav"]["components"] = json::array(
            {{{"type", season}}, {{"type", "pro_lig"}, {"fields", {{"reklamend1", "OyunBanner"}}}}});
        replay = "LevelNav." + season + ".level_" + std::to_string(plan.rank);
        menu = "LevelNav.pro_lig." + season;
    } else {
        ov["LevelNav"]["components"] = json::array({{{"type", "amatör_lig_level"}}});
        replay = "LevelNav.amatör_lig_level." +
                 (plan.league == "amateur" ? "level_" + std::to_string(plan.rank) : "lig1_lvl" + std::to_string(plan.rank));
        if (plan.league == "league1") menu = "LevelNav.pause_play.turnhe_1ligmenu";
    }
    if (plan.professional()) ov["devam_et"]["button"]["on_click"] = json::array({"Runner.can_düsme2.devam"});
    for (const char* b : {"tekrar_oyna_bt", "antrenman_tekrar_bt"}) ov[b]["button"]["on_click"] = json::array({replay});
    if (!menu.empty())
        for (const char* b : {"TurnMenuButton", "antrenman_menu_bt", "yanma_menu_bt", "tamam_menu_bt"})
            ov[b]["button"]["on_click"] = json::array({menu});
    use["overrides"] = ov;
    return use;
}

// Positions inside the prefab are relative to the goal line at goal_z. The ball comes from
// negative z, so the keeper at -0.8 and the wall at -2.6 stand in front of the goal.
json goal_area(const LevelPlan& plan, const KeeperSetup& k, const LeagueLook& look, double goal_z) {
    json use = prefab_use("goal_area", "GoalArea", {0, 0, goal_z});
    json ov;
    ov["GoalTrigger"]["components"] = json::array(
        {{{"type", plan.handler},
          {"fields",
           {{"skor_text", "para_text"}, {"zaman", "zaman"}, {"nesne", "GoalArea"}, {"tekrar_oyna_bt", "tekrar_oyna_bt"},
            {"shoot", "sut_bt"}, {"kaleci", "Kaleci"}, {"levelnumber", plan.levelnumber}, {"goal", "GolKutlama"}}}}});
    const double gw = k.goal_half_width;
    ov["GoalPostLeft"]["position"] = vec3({-gw, 1.2, 0});
    ov["GoalPostRight"]["position"] = vec3({gw, 1.2, 0});
    for (const char* part : {"collider", "render"}) {
        // The bar's length is its y component and reaches 0.125 past the centre of each post: 7.45
        // for a half width of 3.6.
        ov["GoalCrossbar"][part]["size"] = vec3({0.25, 2 * gw + 0.25, 0.25});
        // The net collides as a box 0.4 deep but is drawn only 0.05 deep.
        ov["GoalNet"][part]["size"] = vec3({2 * gw, 2.4, std::string(part) == "collider" ? 0.4 : 0.05});
    }
    // The trigger ends 0.1 inside the centre of each post, so for a half width of 3.6 it is 7.0
    // wide.
    ov["GoalTrigger"]["collider"]["size"] = vec3({2 * gw - 0.2, 2.2, 1.0});
    const double s = k.keeper_scale;
    // The height grows with the scale, which keeps a larger keeper from sinking into the floor:
    // 0.92 at scale 1, 1.325 at 1.45.
    ov["Kaleci"]["position"] = vec3({k.start_x, 0.9 * s + 0.02, -0.8});
    ov["Kaleci"]["scale"] = vec3({s, s, s});
    for (const char* part : {"Shirt", "ArmLeft", "ArmRight"}) ov[std::string("KaleciFigur") + part]["render"]["color"] = look.keeper;
    if (plan.league == "amateur") {
        // The sway moves the keeper about start_x by itself, so this branch sets no markers and no
        // sliding component.
        ov["Kaleci"]["animator"]["sway"] = {
            {"axis", vec3({k.sway_axis, 0, 0})}, {"distance", round3(k.sway_distance)}, {"period", round3(k.sway_period)}};
    } else {
        ov["Kaleci"]["components"] = json::array({{{"type", "kaleci_2"}, {"fields", {{"kaleci", "Kaleci"}, {"anim", "Kaleci"}}}}});
        // The markers must stand at rail_centre plus and minus rail, because keeper_period and the
        // modelled rate work out the keeper's travel from exactly these places.
        ov["KaleciSinirSol"]["position"] = vec3({k.rail_centre - k.rail, 0.92, -0.8});
        ov["KaleciSinirSag"]["position"] = vec3({k.rail_centre + k.rail, 0.92, -0.8});
    }
    if (k.goal_wall) {
        const double z = -2.6, y = 0.5;
        // The stops are 0.2 wide, so their inner faces lie at wall_reach + wall_width / 2 from the
        // ball's line. The wall's edge gets there just as its centre reaches wall_reach, the
        // turning point the keeper model counts on.
        const double stop = k.wall_reach + k.wall_width / 2 + 0.1;
        use["children"] = json::array(
            {{{"name", "GoalWall"},
              {"position", vec3({k.ball_x + k.wall_start, y, z})},
              {"collider", {{"shape", "box"}, {"size", vec3({k.wall_width, 1.0, 0.3})}}},
              {"body", {{"kind", "kinematic"}}},
              {"render", {{"shape", "box"}, {"size", vec3({k.wall_width, 1.0, 0.3})}, {"color", "#c62828"}}},
              {"components", json::array({{{"type", "platform1"},
                                           {"fields", {{"platform", "GoalWall"}, {"platform_hiz", round3(k.wall_speed)}}}}})}},
             {{"name", "GoalWallStopL"}, {"tag", "platform"}, {"position", vec3({k.ball_x - stop, y, z})},
              {"collider", {{"shape", "box"}, {"size", vec3({0.2, 1.0, 0.4})}}},
              {"render", {{"shape", "box"}, {"size", vec3({0.2, 1.0, 0.4})}, {"color", "#9e9e9e"}}}},
             {{"name", "GoalWallStopR"}, {"tag", "platform"}, {"position", vec3({k.ball_x + stop, y, z})},
              {"collider", {{"shape", "box"}, {"size", vec3({0.2, 1.0, 0.4})}}},
              {"render", {{"shape", "box"}, {"size", vec3({0.2, 1.0, 0.4})}, {"color", "#9e9e9e"}}}}});
    }
    use["overrides"] = ov;
    return use;
}

// The last argument of dump leaves non-ASCII letters as they are, so names such as
// "amatör_lig_level" stay readable in the text instead of turning into escapes. Invalid UTF-8
// makes dump throw.
void write_key(std::ostringstream& out, const std::string& key) { out << json(key).dump(-1, ' ', false) << ": "; }

// Writes a value on one line, calling itself for what is nested. Objects put the listed keys
// first, in that order, and the rest in the sorted order the JSON type keeps, so equal scenes give
// equal text.
void write_value(std::ostringstream& out, const json& v) {
    if (v.is_object()) {
        out << '{';
        static const char* first_keys[] = {"name", "prefab", "tag", "active", "position", "rotation", "scale"};
        bool any = false;
        for (const char* k : first_keys)
            if (v.contains(k)) {
                if (any) out << ", ";
                write_key(out, k);
                write_value(out, v.at(k));
                any = true;
            }
        for (auto it = v.begin(); it != v.end(); ++it) {
            // Compares the text of the keys, not their pointers. Keys already written above are
            // passed over; otherwise they would appear twice.
            if (std::find_if(std::begin(first_keys), std::end(first_keys), [&](const char* k) { return it.key() == k; }) !=
                std::end(first_keys))
                continue;
            if (any) out << ", ";
            write_key(out, it.key());
            write_value(out, it.value());
            any = true;
        }
        out << '}';
    } else if (v.is_array()) {
        out << '[';
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i) out << ", ";
            write_value(out, v[i]);
        }
        out << ']';
    } else {
        out << v.dump(-1, ' ', false);
    }
}

}  // namespace

// Gives each object a line of its own, so a change to one object shows as a change to one line.
// Just "name" and "objects" are written, and at() throws if either is absent.
std::string scene_text(const json& scene) {
    std::ostringstream out;
    out << "{\n  \"name\": " << scene.at("name").dump(-1, ' ', false) << ",\n  \"objects\": [\n";
    const json& objects = scene.at("objects");
    for (std::size_t i = 0; i < objects.size(); ++i) {
        out << "    ";
        write_value(out, objects[i]);
        out << (i + 1 < objects.size() ? ",\n" : "\n");
    }
    out << "  ]\n}\n";
    return out.str();
}

// On failure the reason goes to `error`, if given, and the course comes back without a scene;
// sections laid before the failure are still in it.
Course lay_out(const LevelPlan& plan, const Tuning& tuning, const SectionCatalogue& catalogue, std::string* error) {
    Course c;
    c.plan = plan;
    c.tuning = tuning;
    if (error) error->clear();
    const std::string& look_name = plan.look.empty() ? plan.league : plan.look;
    const LeagueLook* look = catalogue.look(look_name);
    if (!look) {
        if (error) *error = "no look for the league \"" + look_name + "\"";
        return c;
    }
    json objects = json::array();
    {
        // Hits cost 20 in the amateur league and league 1, 12.5 in the professional league.
        json runner = prefab_use(plan.professional() ? "runner_pro" : "runner", "RunnerSet", {0, 0, 0});
        // It has to stay the first object, since its overrides are written later through
        // objects[0].
        objects.push_back(runner);  // the shot ball's place is written once the goal is placed
    }
    // Centre 1.25 and length 4.5 make the pad run from -1 to 3.5, the same span as the first entry
    // in floors, with its top at 0.
    objects.push_back(grass_box("StartPad", {0, -0.5, (start_pad_end - 1) / 2}, {8, 1, start_pad_end + 1}, look->grass));
    std::vector<FloorSpan> floors{{-half_width, half_width, -1, start_pad_end, 0}};

    double z = start_pad_end;
    double lane = 0;
    Behind behind;
    int strips = 0;
    // Each section moves this on by the launchers it used, so the next section carries on from
    // there. Level number 10 starts at 2.
    int launcher_class = static_cast<int>(plan.levelnumber % 8);
    // Lays one strip at z and moves z past it. The strip goes into sections with a plan_section of
    // -1, which keeps the two lists the same length and marks it as not asked for by the plan.
    auto add_strip = [&](bool with_move, double to_x) {
        Section s;
        s.kind = "run_strip";
        s.name = "RunStrip" + std::to_string(c.sections.size() + 1);
        s.z0 = z;
        s.length = strip;
        s.objects.push_back(run_strip(s.name, z, *look));
        s.floors.push_back({-half_width, half_width, z, z + strip, 0});
        // The lane change starts 0.5 into the strip and is due 0.4 before its end, so the runner
        // is in line when the next section begins.
        if (with_move) s.lanes.push_back({z + 0.5, z + strip - 0.4, to_x});
        c.sections.push_back(s);
        c.plan_section.push_back(-1);
        z += strip;
        ++strips;
    };
    for (std::size_t i = 0; i < plan.kinds.size(); ++i) {
        SectionRequest q;
        q.kind = plan.kinds[i];
        q.difficulty = plan.difficulty;
        q.lane_in = lane;
        // A section the tuning has no phases for yet gets an empty list.
        q.phases = i < tuning.phases.size() ? tuning.phases[i] : std::vector<double>{};
        q.precision_gap = tuning.precision_gap;
        q.launcher_class = launcher_class;
        q.catalogue = &catalogue;
        q.look = look;
        // Mixes the variant and the section's index into the level's seed, so that equal kinds in
        // one level get different seeds. The arithmetic is unsigned and meant to wrap; variant 0
        // adds nothing to the plan's seed.
        q.seed = (plan.seed + 0x632be59bd9b4e019ull * static_cast<std::uint64_t>(plan.variant)) * 0x9e3779b97f4a7c15ull + i + 1;
        // Speed and name both depend on where the section ends up: speed on the distance run since
        // the start at z = 2, the number in the name on how many sections are already laid.
        auto build_at = [&](double z0, std::string* why) {
            q.z0 = z0;
            q.speed = speed_after(z0 - 2);
            q.name = camel(q.kind) + std::to_string(c.sections.size() + 1);
            return build_section(q, why);
        };
        std::string why;
        // A first build at the current z, made to learn what the section asks for; it is thrown
        // away if strips have to go in before it.
        Section s = build_at(z, &why);
        if (!why.empty()) {
            if (error) *error = why;
            return c;
        }
        const bool first = c.sections.empty();
        // Shifts of up to 0.3 get no strip of their own. The first section gets none either, as
        // its move is made on the start pad.
        const bool move = !std::isnan(s.entry_x) && std::fabs(s.entry_x - lane) > 0.3 && !first;
        const double room = room_needed(s, behind);
        // The small subtraction keeps rounding noise from adding a strip: a room of 8.5 gives one
        // strip, and 20 gives two even if it comes out a hair above.
        int needed = static_cast<int>(std::ceil(std::max(0.0, room) / strip - 1e-9));
        if (move) needed = std::max(needed, 1);
        // Only the last strip carries the lane change, so the strips before it stay free for
        // landing the previous jump.
        for (int k = 0; k < needed; ++k) add_strip(move && k + 1 == needed, s.entry_x);
        // Built again because the strips have moved z, and with it the section's coordinates,
        // speed and name.
        if (needed > 0) s = build_at(z, &why);
        // The first lane is taken as the runner sets off, before it has gone far on the pad.
        if (first && !std::isnan(s.entry_x)) s.lanes.insert(s.lanes.begin(), RouteLane{2.0, 2.1, s.entry_x});
        for (const RouteJump& j : s.jumps) behind.last_jump = std::max(behind.last_jump, j.z_center);
        for (const NoJump& n : s.no_jumps) behind.no_jump_end = std::max(behind.no_jump_end, n.z_to);
        if (!s.lands_jumps) behind.no_landing_end = s.z0 + s.length;
        launcher_class += s.launchers_used;
        // The lane the runner leaves in: the exit if the section sets one, else its entry, else
        // the lane it came in with.
        if (!std::isnan(s.exit_x)) lane = s.exit_x;
        else if (!std::isnan(s.entry_x)) lane = s.entry_x;
        z += s.length;
        c.sections.push_back(std::move(s));
        c.plan_section.push_back(static_cast<int>(i));
    }
    // The run-in: room to land the last jump before the shot zone, which no jump can clear.
    if (behind.last_jump + flight_distance(9) / 2 + 2 > z) add_strip(false, 0);
    c.course_end = z;
    const KeeperSetup& k = tuning.keeper;
    // With the course ending at 100 and a shot distance of 7.5, the zone starts at 103.5, the ball
    // lies at 107, the goal line is at 114.5 and the floor must reach 119.5.
    c.zone_z = z + 3.5;
    c.ball_z = z + 7;
    c.goal_z = c.ball_z + k.shot_distance;
    const double floor_end = c.goal_z + 5;

    // The route and the timed parts of the whole course.
    for (std::size_t si = 0; si < c.sections.size(); ++si) {
        const Section& s = c.sections[si];
        // Both counts are taken before this section's items are appended. A timed part's
        // route_item counts within its section, and adding the base makes it an index into the
        // whole course: after four earlier jumps, item 1 is jump 5.
        const int jump_base = static_cast<int>(c.jumps.size());
        const int lane_base = static_cast<int>(c.lanes.size());
        c.lanes.insert(c.lanes.end(), s.lanes.begin(), s.lanes.end());
        c.jumps.insert(c.jumps.end(), s.jumps.begin(), s.jumps.end());
        c.no_jumps.insert(c.no_jumps.end(), s.no_jumps.begin(), s.no_jumps.end());
        for (const TimedPart& t : s.timed) {
            CourseTimed ct;
            ct.part = t;
            ct.section = static_cast<int>(si);
            if (t.mode == TimedMode::jump && t.route_item >= 0) ct.jump = jump_base + t.route_item;
            // The first section's lanes begin with the move on the start pad.
            if (t.mode == TimedMode::lane && t.route_item >= 0)
                ct.lane = lane_base + t.route_item + (si == 0 && !std::isnan(s.entry_x) ? 1 : 0);
            c.timed.push_back(ct);
        }
        for (const auto& o : s.objects) objects.push_back(o);
        floors.insert(floors.end(), s.floors.begin(), s.floors.end());
    }

    // Whole strips are laid until the floor is long enough: from 100 to 119.5 that is two strips,
    // ending at 120. floor_to below works out the same end.
    for (double zz = c.course_end; zz < floor_end - 0.01; zz += strip) {
        const int n = static_cast<int>((zz - c.course_end) / strip);
        objects.push_back(run_strip("GoalStrip" + std::to_string(n + 1), zz, *look));
        floors.push_back({-half_width, half_width, zz, zz + strip, 0});
    }
    const std::vector<FloorSpan> ground = merged(floors);
    {
        int n = 0;
        for (const FloorSpan& f : ground) {
            const std::array<double, 3> size{f.x_high - f.x_low, 1, f.z_to - f.z_from};
            // Both kinds of name draw on one counter, so no two floor boxes share a number. The
            // box is 1 thick, hence a centre 0.5 below its top.
            objects.push_back({{"name", f.tag == "Ground" ? "Ground" + std::to_string(++n) : "Zemin" + std::to_string(++n)},
                               {"tag", f.tag},
                               {"position", vec3({(f.x_low + f.x_high) / 2, f.top - 0.5, (f.z_from + f.z_to) / 2})},
                               {"collider", {{"shape", "box"}, {"size", vec3(size)}, {"friction", 0.6}}}});
        }
    }
    const double floor_to = c.course_end + strip * std::ceil((floor_end - c.course_end) / strip - 1e-9);
    // The failure surface starts before the pad and runs 20 past the last floor, so a fall off
    // either end still meets it.
    const double fail_from = -10, fail_to = floor_to + 20;
    objects.push_back(failure_surface("BitmeZemini", {0, -6, (fail_from + fail_to) / 2}, {80, 1, fail_to - fail_from}, look->under));
    // The shot zone spans the floor's width and more, and reaches far above any jump: the only way on
    // is through it.
    {
        // The box is 1 deep and centred 0.5 further on, so its near face lies exactly at zone_z.
        // From y = 3 with a height of 8 it covers -1 to 7, and the line at -2.99 ends up 0.01
        // above the floor.
        json zone = prefab_use("shot_zone", "ShotZone", {0, 3, c.zone_z + 0.5});
        zone["collider"]["size"] = vec3({10, 8, 1});
        zone["overrides"]["ShotLine"]["position"] = vec3({0, -2.99, 0});
        zone["overrides"]["ShotCamera"]["position"] = vec3({0, -0.8, -2.5});
        zone["overrides"]["ShotCamera"]["camera"]["background"] = look->sky;
        objects.push_back(zone);
    }
    // The shot ball rests on the floor from the start: it does not settle after the hand-over.
    double ball_floor = 0;
    for (const FloorSpan& f : ground)
        if (f.z_from <= c.ball_z && c.ball_z <= f.z_to && f.x_low <= k.ball_x && k.ball_x <= f.x_high) ball_floor = f.top;
    objects[0]["overrides"] = {{"ShotBall", {{"position", vec3({k.ball_x, ball_floor + 0.35, c.ball_z})}}},
                               {"FollowCamera", {{"camera", {{"background", look->sky}}}}}};
    objects.push_back(goal_area(plan, k, *look, c.goal_z));
    // Scenery round the goal (its sky, light and stands): drawn only, so no run depends on it.
    objects.push_back({{"name", "Stadium"}, {"prefab", "stadium_" + look_name}, {"position", vec3({0, 0, c.goal_z})}});

    // The league's look: flags and stands along the course.
    const int rows = static_cast<int>(floor_to / 30) + 1;
    for (int i = 0; i < rows; ++i) {
        json flags = prefab_use("flags", "Flags" + std::to_string(i + 1), {0, -0.5, 5.0 + 30 * i});
        flags["overrides"]["@FlagL"]["render"]["color"] = look->flags[0];
        flags["overrides"]["@FlagR"]["render"]["color"] = look->flags[1];
        objects.push_back(flags);
    }
    for (const char* side : {"L", "R"})
        for (int i = 0; i < rows; ++i) {
            const bool left = side[0] == 'L';
            json stand = prefab_use("stand", std::string("Stand") + side + std::to_string(i + 1), {left ? -9.5 : 9.5, -3, 15.0 + 30 * i});
            // One prefab serves both sides, so the left copy is turned half round.
            if (left) stand["rotation"] = vec3({0, 180, 0});
            for (int crowd = 0; crowd < 3; ++crowd)
                stand["overrides"]["@Crowd" + std::to_string(crowd + 1)]["render"]["color"] = look->crowd[crowd];
            objects.push_back(stand);
        }
    // A plan without a racer gets neither the lane nor the figure. The racer starts at z = 2,
    // level with the runner, and its lane from -6.9 to -5.7 lies outside the start pad.
    if (!plan.racer.empty()) {
        objects.push_back(render_box("RaceLane", {-6.3, -0.05, floor_to / 2}, {1.2, 0.1, floor_to}, "#c0713a"));
        objects.push_back({{"name", "Yarisci"},
                           {"position", vec3({-6.3, 0.92, 2})},
                           {"animator", json::object()},
                           {"components", json::array({{{"type", plan.racer}, {"fields", {{"anim", "Yarisci"}}}}})},
                           {"children", json::array({{{"name", "YarisciFigur"}, {"prefab", "footballer"}, {"overrides", figure_colours(*look)}}})}});
    }
    // The countdown goes into the scene as a whole number of seconds, rounded to the nearest: 41.6
    // becomes 42.
    objects.push_back({{"name", "HUD"},
                       {"prefab", "level_hud"},
                       {"overrides", {{"zaman", {{"components", json::array({{{"type", "zamanlayici"},
                                                                               {"fields", {{"verilen", static_cast<int>(std::lround(tuning.countdown))}}}}})}}}}}});
    objects.push_back(panels(plan));
    c.scene = {{"name", plan.role.empty() ? "course" : plan.role}, {"objects", objects}};
    (void)strips;
    return c;
}

}  // namespace pb_courses
