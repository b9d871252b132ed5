/*
 * Replays a solution script for each catalogue level in a headless game and tabulates the results,
 * and separately checks scene files against the same catalogue. print_levels_report finds the
 * script of a row and hands it to play_level, which steps a game frame by frame until something
 * ends the run and returns a LevelRun that becomes one printed line. check_level_catalogue plays
 * nothing: it loads scenes and stops at the first mismatch. The log sink and the game's statics
 * are process-wide, so two replays must not run at once.
 */
#include "host/levels_report.h"

#include <cmath>
#include <cstdio>
#include <ostream>

#include "base/numbers.h"
#include "host/courses/course_generator.h"
#include "host/courses/course_measure.h"
#include "host/courses/level_plans.h"
#include "host/make_game.h"
#include "host/host.h"
#include "engine/scene_loader.h"
#include "game/failure/health_bar.h"
#include "game/failure/run_failures.h"
#include "game/game.h"
#include "game/goal/goal_sequence.h"
#include "game/goal/results_panel.h"
#include "platform/log.h"

namespace pb_host {

namespace {

std::string seconds_text(double t) { return pb_base::format_fixed(t, 2); }

constexpr double longest_run = 240;  // seconds of real time; no course is near this long

// Trigger colliders are left out, so an "engel" object that is only passed through does not add to
// the count.
int hazards_in(const pb_engine::Engine& engine) {
    int n = 0;
    for (const auto& o : engine.objects())
        if (o->tag() == "engel" && o->collider() && !o->collider()->trigger) ++n;
    return n;
}

// The first match in object order wins, and inactive objects are found too, so callers that care
// about visibility must test active_in_hierarchy themselves. Null when there is no live object of
// that name.
pb::GameObject* named(pb_engine::Engine& engine, std::string_view name) {
    for (const auto& o : engine.objects())
        if (o->name() == name && !o->destroyed()) return o.get();
    return nullptr;
}

}  // namespace

// Completion is judged from the saved values and the engine's final state rather than from the
// script, so a script that merely plays to its end does not pass. A failed load returns early with
// the defaults, which leave completed false.
LevelRun play_level(const pb_game::level_entry& level, const pb_host::Script& script, double dt) {
    LevelRun run;
    // Silences the game's log for the replay; every return below has to put the sink back first.
    pb::set_log_sink([](const std::string&) {});
    // Each replay is a game of its own: no unlock flag, keeper speed or service client of the last one.
    pb_game::reset_statics_for_tests();
    auto game = make_game({});
    std::string error;
    if (!game || !game->engine->load_now(level.build_index, &error)) {
        pb::reset_log_sink();
        run.outcome = "does not load: " + error;
        return run;
    }
    pb_engine::Engine& engine = *game->engine;
    const auto* rules = &pb_game::goal_rules_of(level.handler);

    pb_game::can_sistemi* health = nullptr;
    zamanlayici* countdown = nullptr;
    float last_health = 0;
    // Nobody watches: a full-screen advert is closed as soon as it is up.
    Host host(*game, dt, {nullptr, [&] {
                              // The services are pumped first, so an advert that goes up with
                              // those events is closed in this same call.
                              pump_services(*game);
                              if (game->services->ads().fullscreen_up()) game->services->ads().close_fullscreen(true);
                          }, nullptr});
    host.play(script);
    // A frame count rather than a clock bounds the loop: 240 s at 1/60 s a frame is 14400 frames.
    // Rounding keeps an inexact quotient from losing the last one.
    const auto frames = static_cast<std::uint64_t>(std::llround(longest_run / dt));
    // Stands only if the loop runs out; each break below is preceded by a more exact outcome.
    run.outcome = "no outcome in " + seconds_text(longest_run) + " s";
    for (std::uint64_t f = 0; f < frames; ++f) {
        // Advances the game by one frame, so everything below sees the state after it. The frame
        // that ends the script skips those checks, but the saved values are still read after the
        // loop.
        if (host.frame().script_ended) {
            run.outcome = "script ended at " + seconds_text(host.run_time());
            break;
        }
        // The negative start value marks "not seen yet", so this and the next line keep the time
        // of the first frame on which the value shows.
        if (run.goal_at < 0 && game->prefs->get_int("leveldone") == level.levelnumber) run.goal_at = engine.game_time();
        if (run.paid_at < 0 && game->prefs->get_int("Para") != 0) run.paid_at = engine.game_time();
        // This has to come before the pointers are used again: health and countdown belong to
        // objects of the level's own scene, which is no longer the open one.
        if (engine.scene_index() != level.build_index) {
            run.outcome = "scene " + std::to_string(engine.scene_index()) + " at " + seconds_text(engine.real_time());
            break;
        }
        // The lookups are done once and the pointers kept for later frames. A piece that is not
        // found leaves its figures at their defaults instead of failing the run.
        if (f == 0) {
            // Started now: the pieces the report reads.
            pb::GameObject* runner = named(engine, "Runner");
            pb::GameObject* zone = named(engine, "ShotZone");
            pb::GameObject* timer = named(engine, "zaman");
            if (runner) health = runner->behaviour<pb_game::can_sistemi>();
            if (timer) countdown = timer->behaviour<zamanlayici>();
            if (runner && zone)
                run.course_length = zone->transform().position().z - runner->transform().position().z;
            run.hazards = hazards_in(engine);
            if (countdown) run.countdown_given = countdown->verilen;
            if (health) last_health = health->suanki_can;
        }
        if (health) {
            // Counts frames on which health fell, not points lost: 100, 80, 80, 60 gives two hits,
            // and two blows within one frame count as one. last_health follows rises as well, so a
            // drop after a gain is still noticed.
            if (health->suanki_can < last_health) ++run.hits;
            last_health = health->suanki_can;
            run.health_left = health->suanki_can;
        }
        if (countdown) run.countdown_left = countdown->zaman;
        // A stopped clock ends the replay, and whichever panel is visible tells why. The replay
        // button is tested first, so a goal wins if several are up. The outcome's leading "goal"
        // is matched again when completion is decided, so the two texts must change together.
        if (engine.time_scale() == 0) {
            pb::GameObject* replay = named(engine, "tekrar_oyna_bt");
            pb::GameObject* failed = named(engine, "antrenman_basarisiz");
            pb::GameObject* burnt = named(engine, "yanma");
            if (replay && replay->active_in_hierarchy()) run.outcome = "goal, frozen at " + seconds_text(engine.real_time());
            else if (failed && failed->active_in_hierarchy()) run.outcome = "training failed at " + seconds_text(engine.real_time());
            else if (burnt && burnt->active_in_hierarchy()) run.outcome = "out of health at " + seconds_text(engine.real_time());
            else run.outcome = "time stopped at " + seconds_text(engine.real_time());
            break;
        }
    }
    // The engine object stays alive after this, and its scene index and time scale are still read
    // below.
    engine.shut_down();
    pb::reset_log_sink();
    run.coins_paid = game->prefs->get_int("Para");
    run.scene_after = engine.scene_index();
    run.time_scale_after = engine.time_scale();
    // The panel's record is static, so it counts only if it names this scene and was really shown.
    // It must be copied out before the statics are reset further down.
    if (sonuc_paneli::son.scene == level.build_index && sonuc_paneli::son.shown.shown) {
        const pb_game::level_result& r = sonuc_paneli::son.shown;
        run.results_shown = true;
        run.results_seconds = r.figures.seconds;
        run.results_health = r.figures.health;
        run.results_coins = r.coins;
        run.stars = r.figures.stars;
    }
    pb_game::reset_statics_for_tests();  // nothing may point into this game once it is gone
    const bool recorded = game->prefs->get_int("leveldone") == level.levelnumber;
    // An exact match: the store began empty, so a reward paid twice, or coins from anywhere else,
    // fails the level as surely as no reward.
    const bool paid = run.coins_paid == rules->reward;
    // A level with a follow-up scene must have that scene open. A negative next_scene means there
    // is none, and then the run must have stopped on the goal with time still frozen.
    const bool ended = rules->next_scene >= 0 ? engine.scene_index() == rules->next_scene
                                              : run.outcome.rfind("goal", 0) == 0 && engine.time_scale() == 0;
    run.completed = recorded && paid && ended;
    return run;
}

// A failing level does not stop the report: the remaining rows are still played, and the failure
// is carried in the return value. The measured columns never affect that value.
bool print_levels_report(std::ostream& out, const std::filesystem::path& scripts_dir, const LevelsReportOptions& options) {
    bool all = true;
    char line[512];
    std::snprintf(line, sizeof line, "%-5s %-16s %7s %7s %14s %7s %6s %6s %7s %5s", "scene", "role", "course", "hazards",
                  "countdown/left", "health", "hits", "coins", "time", "stars");
    out << line;
    if (options.measure) {
        std::snprintf(line, sizeof line, " %5s %5s %4s %7s %5s %5s %4s", "jumps", "lanes", "near", "window", "draws",
                      "shot", "held");
        out << line;
    }
    out << "  outcome\n";
    for (const auto& level : pb_game::level_catalogue()) {
        char file[32];
        // Two digits with a leading zero, so build index 7 reads level07_complete.txt.
        std::snprintf(file, sizeof file, "level%02d_complete.txt", level.build_index);
        std::string error;
        auto script = pb_host::Script::parse_file((scripts_dir / file).string(), &error);
        // Starts as not completed, so a script that is absent or does not parse makes a failed row
        // with zeros and the parser's reason.
        LevelRun run;
        if (script) run = play_level(level, *script);
        else run.outcome = "no solution: " + error;
        all = all && run.completed;
        // Units are part of the column widths set in the heading: the course is 6 digits plus "m"
        // for 7, and countdown/left is 6 + 1 + 6 + 1 for 14. Change the heading and the row
        // together.
        std::snprintf(line, sizeof line, "%-5d %-16s %6.1fm %7d %6.0f/%6.1fs %7.1f %6d %6d %6.2fs %5d", level.build_index,
                      level.role.c_str(), run.course_length, run.hazards, run.countdown_given, run.countdown_left,
                      run.health_left, run.hits, run.coins_paid, run.results_seconds, run.stars);
        out << line;
        if (options.measure) {
            char scene_file[96];
            std::snprintf(scene_file, sizeof scene_file, "%02d_%s.json", level.build_index, level.role.c_str());
            // Measuring needs the parsed script, the scene file and a shipped plan; if one is
            // lacking the row gets dashes, so the columns stay aligned.
            auto course = script ? pb_courses::CourseScene::from_file(scenes_dir() / scene_file, &error) : nullptr;
            const pb_courses::LevelPlan* plan = pb_courses::shipped_plan(level.build_index);
            if (course && plan) {
                // play_level has already restored the sink by now, so the measuring has to silence
                // the log again for itself.
                pb::set_log_sink([](const std::string&) {});
                const auto m = pb_courses::measure_level(*course, *script, pb_courses::measure_options(*plan, options.threads));
                pb::reset_log_sink();
                // random_rate is a fraction: 0.25 prints as 25%.
                std::snprintf(line, sizeof line, " %5d %5d %4d %3d/%3d %2d/%2d %4.0f%% %4s", m.jumps, m.lane_moves,
                              m.solution.most_hazards_near, m.together, m.tightest, m.draws_completed, m.draws,
                              m.random_rate * 100, m.held_scores ? "yes" : "no");
            } else {
                std::snprintf(line, sizeof line, " %5s %5s %4s %7s %5s %5s %4s", "-", "-", "-", "-", "-", "-", "-");
            }
            out << line;
        }
        out << "  " << (run.completed ? "completed: " : "FAILED: ") << run.outcome << "\n";
    }
    return all;
}

// Stops at the first problem, and error may be null if only the verdict is wanted. Later checks
// rely on earlier ones, so their order matters.
bool check_level_catalogue(pb_engine::Engine& engine, const std::filesystem::path& scene_dir, bool require_all,
                           std::string* error) {
    engine.set_scene_dir(scene_dir);
    pb_engine::SceneLoader loader(engine, scene_dir);
    for (const auto& level : pb_game::level_catalogue()) {
        const auto it = engine.catalogue().find(level.build_index);
        char index[8];
        std::snprintf(index, sizeof index, "%02d_", level.build_index);
        // Index and role together make the name: index 7 with role "x" expects 07_x.json.
        const std::string expected_file = index + level.role + ".json";
        if (it == engine.catalogue().end()) {
            // Without require_all an absent level is skipped, while one that is present still goes
            // through every check below.
            if (!require_all) continue;
            if (error) *error = expected_file + ": missing; the level " + std::to_string(level.levelnumber) + " scene";
            return false;
        }
        const std::string file = it->second.filename().string();
        // Returns false so that each check can report and leave in one statement.
        auto fail = [&](const std::string& why) {
            if (error) *error = file + ": " + why;
            return false;
        };
        if (file != expected_file) return fail("build index " + std::to_string(level.build_index) + " is " + level.role);
        std::string err;
        auto scene = loader.load(it->second, &err);
        if (!scene) return fail(err);
        // The cast accepts any class derived from goal_handler. The pointer keeps the last one
        // found, so it may be used only after the count is known to be exactly one.
        const pb_game::goal_handler* handler = nullptr;
        int handlers = 0;
        for (const auto& o : scene->objects)
            for (const auto& b : o->behaviours())
                if (auto* h = dynamic_cast<const pb_game::goal_handler*>(b.get())) {
                    handler = h;
                    ++handlers;
                }
        if (handlers != 1) return fail("expects one goal handler " + std::string(level.handler) + ", found " +
                                       std::to_string(handlers));
        if (handler->type_name() != level.handler)
            return fail("goal handler " + std::string(level.handler) + " expected, found " + handler->type_name());
        if (handler->levelnumber != level.levelnumber)
            return fail("levelnumber " + std::to_string(level.levelnumber) + " expected, found " +
                        std::to_string(handler->levelnumber));
        const sonuc_paneli* results = nullptr;
        for (const auto& o : scene->objects)
            if (auto* r = o->behaviour<sonuc_paneli>()) results = r;
        if (!results) return fail("has no results panel (sonuc_paneli)");
        // Written as a negated conjunction so that a NaN threshold, which fails every comparison,
        // is refused as well. Three stars at 30 s with two at 40 s passes, equal times pass, and
        // two stars at 25 s is refused because the better rating would have the looser limit.
        if (!(results->yildiz3_sure > 0 && results->yildiz2_sure >= results->yildiz3_sure && results->yildiz3_can > 0))
            return fail("the results panel's star thresholds are not set (yildiz2_sure " +
                        pb_base::format_fixed(results->yildiz2_sure, 2) + ", yildiz3_sure " +
                        pb_base::format_fixed(results->yildiz3_sure, 2) + ", yildiz3_can " +
                        pb_base::format_fixed(results->yildiz3_can, 1) +
                        "); scripts/star_thresholds.py sets them from the level's solution");
    }
    return true;
}

}  // namespace pb_host
