// pitchburst-sim: the game without a window. Loads a scene, feeds a timed input script at a fixed
// frame time, prints the log and a summary of where everything ended up.
#include <climits>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "host/make_game.h"
#include "host/host.h"
#include "host/courses/course_making.h"
#include "host/courses/course_tools.h"
#include "host/levels_report.h"
#include "host/player_settings.h"
#include "host/scene_checks.h"
#include "host/desktop_paths.h"
#include "host/run_verdict.h"
#include "host/sim_services.h"
#include "host/state_hash.h"
#include "base/numbers.h"
#include "host/sim_summary.h"
#include "engine/pref_store.h"
#include "engine/scene_loader.h"
#include "host/script.h"
#include "platform/log.h"

namespace {

// Prints the one-line refusal and hands the status back, so main can leave with `return
// fail(...)`. The default suits bad input; failures of the run itself pass exit_failed.
int fail(const std::string& message, int status = pb_host::exit_bad_input) {
    std::cerr << "pitchburst-sim: " << message << "\n";
    return status;
}

std::string fmt(float v) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(3) << (std::fabs(v) < 0.0005f ? 0.0f : v);
    return s.str();
}

// Called after the engine has been shut down, so it relies on scene, clocks and objects still
// being readable then. `catalogue` is null when no --language was given.
void print_summary(pb_host::Game& game, const std::string& outcome, const pb_engine::Catalogue* catalogue,
                   const pb_host::RunPanels& panels) {
    pb_engine::Engine& e = *game.engine;
    std::cout << "scene: " << e.scene_index() << " " << e.scene_name() << "\n";
    std::cout << "time_scale: " << e.time_scale() << "\n";
    std::cout << "real_time: " << fmt(static_cast<float>(e.real_time())) << " game_time: "
              << fmt(static_cast<float>(e.game_time())) << " frames: " << e.frame_count() << "\n";
    pb_host::print_objects(e, std::cout, catalogue);
    // A key that was never stored prints no line, which keeps it apart from one stored as 0.
    for (const char* key : {"Para", "leveldone", "ads", "top_secimi"}) {
        if (game.prefs->has_key(key)) std::cout << "pref " << key << "=" << game.prefs->get_int(key) << "\n";
    }
    panels.print(*game.prefs, std::cout, catalogue);
    std::cout << "outcome: " << outcome << "\n";
}

}  // namespace

// Runs in stages: declare and parse the options, leave early for the modes that play no scene,
// make the game, apply overrides and saved values, load the scene, step frames until something
// ends the run, then print. The order matters, because each stage reads what the earlier ones
// settled.
int main(int argc, char** argv) {
    std::optional<int> scene;
    std::optional<std::filesystem::path> file, script_path, check_dir, data_dir, record;
    // Left empty unless --dt is given, so that a script's own frame time can apply before the 1/60
    // default.
    std::optional<double> given_dt;
    double duration = 60;
    bool until_outcome = false, quiet = false, reminders = false, offline = false, check_scenes = false;
    std::vector<std::pair<std::string, int>> presets;

    pb_cli::CommandLine cli("pitchburst-sim",
                            "The game without a window: loads a scene, feeds a timed input script at a fixed frame\n"
                            "time, prints the log and where everything ended up.");
    using pb_cli::PathKind;
    cli.integer("--scene", scene, 0, pb_host::Script::max_scene, "N", "load the scene of build index N (default: scene 0, else the sample course)");
    cli.path("--file", file, PathKind::file, "PATH", "load a scene file instead");
    cli.path("--script", script_path, PathKind::file, "PATH", "feed this input script (format in README.md)");
    cli.number("--dt", given_dt, {pb_host::Script::min_dt, pb_host::Script::max_dt}, "SECONDS", "fixed frame time (default: the script's, else 1/60)");
    cli.path("--record", record, PathKind::output_file, "FILE", "write the run's input to FILE, as a script to replay");
    cli.number("--duration", duration, {0, pb_host::Script::max_time}, "SECONDS", "stop after this much real time (default 60)");
    cli.flag("--until-outcome", until_outcome, "stop as soon as the run freezes (time scale 0) or the scene changes");
    cli.text("--set", [&](const std::string& kv) {
        // Splits at the first '=': "leveldone=3" gives the key "leveldone" and the value 3. A
        // missing '=' leaves no value and an empty key puts it at position 0; both are refused
        // below.
        const auto eq = kv.find('=');
        const auto value = eq == std::string::npos ? std::nullopt : pb_base::parse_integer(kv.substr(eq + 1));
        // The parsed integer is wider than int, so the 32-bit range is tested before the cast that
        // stores it.
        if (eq == 0 || !value || *value < INT32_MIN || *value > INT32_MAX)
            throw pb_cli::BadValue("KEY=VALUE with a whole 32-bit VALUE");
        presets.emplace_back(kv.substr(0, eq), static_cast<int>(*value));
    }, "KEY=VALUE", "store an integer preference before the scene starts (repeatable)", pb_cli::CommandLine::Arity::repeatable);
    cli.path("--data-dir", data_dir, PathKind::data_dir, "DIR", "keep saved state in DIR (default: in memory, nothing written)");
    cli.text("--check-scenes", [&](const std::string& dir) {
        check_scenes = true;
        // Given bare, the option arrives as "": the mode is on and check_dir stays empty, which
        // later selects the game's own scenes.
        if (dir.empty()) return;
        // A text option gets no path check from the parser, so the handler does it. The refusal
        // carries the reason, as in "a directory (does not exist)".
        if (const std::string why = pb_cli::check_path(dir, PathKind::directory); !why.empty()) throw pb_cli::BadValue("a directory (" + why + ")");
        check_dir = dir;
    }, "[DIR]", "validate every scene file (of DIR, default the game's) and the level catalogue, and exit",
             pb_cli::CommandLine::Arity::optional);
    bool levels = false, naive = false, make_levels = false;
    cli.flag("--levels", levels,
             "play every level's shipped solution, one line per level with what it asks of a player;\n"
             "fails if one fails");
    cli.flag("--naive", naive, "play naive strategies on every level (or those of --level); fails if one wins a level\n"
                               "other than the first");
    cli.flag("--make-levels", make_levels,
             "build the levels (or those of --level) anew from assets/courses, with their solutions, and\n"
             "write them to the game's assets (or --out); fails, writing nothing of it, if the rules refuse a level");
    std::vector<int> level_list;
    cli.text("--level", [&](const std::string& v) {
        const auto n = pb_base::parse_integer(v);
        if (!n || *n < 0 || *n > 99) throw pb_cli::BadValue("a build index from 0 to 99");
        level_list.push_back(static_cast<int>(*n));
    }, "N", "a level for --naive and --make-levels, by build index (repeatable)", pb_cli::CommandLine::Arity::repeatable);
    std::optional<std::uint64_t> generate_seed;
    cli.text("--generate", [&](const std::string& v) {
        const auto n = pb_base::parse_integer(v);
        if (!n || *n < 0) throw pb_cli::BadValue("a whole number from 0 up");
        generate_seed = static_cast<std::uint64_t>(*n);
    }, "SEED", "build a course of its own from SEED, check it by the rules of the levels and print it");
    std::optional<std::uint64_t> course_seed;
    cli.text("--course", [&](const std::string& v) {
        const auto n = pb_base::parse_integer(v);
        if (!n || *n < 0) throw pb_cli::BadValue("a whole number from 0 up");
        course_seed = static_cast<std::uint64_t>(*n);
    }, "SEED", "make the course of SEED (or take the one --data-dir keeps), print the seed it was made from,\n"
               "the seeds passed over and its hash, and play it: with --script, else with its own solution");
    std::optional<std::filesystem::path> out_dir;
    cli.path("--out", out_dir, PathKind::directory, "DIR", "where --make-levels and --generate write");
    std::optional<int> threads_given;
    // Kept optional because the default depends on the use: 2 for the level tools, 1 for making a
    // course.
    cli.integer("--threads", threads_given, 1, 16, "N", "threads for --levels, --naive, --make-levels and --generate (default 2), and\nfor making the course of --course (default 1)");
    cli.flag("--reminders", reminders, "list the scheduled training reminders (of --data-dir, else the player's)");
    cli.flag("--offline", offline, "no network: the services fail (no sign-in, no adverts) and the offline notice shows");
    cli.flag("--quiet", quiet, "print only the summary");
    bool print_hash = false;
    cli.flag("--state-hash", print_hash, "end the summary with a hash of every transform and saved value");
    // Filled by the handlers of several options below and read only when SimServices is built, so
    // their order on the command line is kept just within each repeatable option.
    pb_host::SimServiceOptions service_options;
    std::optional<std::filesystem::path> push_token;
    cli.text("--adverts", [&](const std::string& v) {
        std::string why;
        // set_adverts does the parsing and gives the reason; throwing it as BadValue lets the
        // parser add the option's name.
        if (!service_options.set_adverts(v, &why)) throw pb_cli::BadValue(why);
    }, "OUTCOME", "watch, skip (default) or fail every advert, or KIND=OUTCOME for one kind (banner,\n"
                  "interstitial, rewarded); a rewarded advert watched to the end pays (repeatable)",
             pb_cli::CommandLine::Arity::repeatable);
    cli.path("--push-token", push_token, PathKind::file, "FILE",
             "deliver the push registration token held in FILE after the first frame");
    cli.text("--push-message", [&](const std::string& from) { service_options.push_messages.push_back(from); },
             "SENDER", "deliver a push message from SENDER after the first frame (repeatable)",
             pb_cli::CommandLine::Arity::repeatable);
    cli.text("--local-time", [&](const std::string& v) {
        std::string why;
        if (!service_options.set_local_time(v, &why)) throw pb_cli::BadValue(why);
    }, "TIME", "the local time at the start, \"YYYY-MM-DD HH:MM[:SS]\" (default: the clock)");
    bool assist = false;
    cli.flag("--assist", assist, "play with the assist: hits cost half, records apart, no leaderboard report (the\n"
                                 "script's own \"assist 1\" line does the same)");
    std::optional<std::filesystem::path> ghost_file;
    cli.path("--ghost", ghost_file, PathKind::file, "FILE",
             "race the ghost of this recorded run (its track points) in the scene it starts in");
    std::optional<std::string> language;
    cli.text("--language", [&](const std::string& code) { language = code; }, "CODE",
             "print the labels in this language (en, tr, or any catalogue of assets/lang); default: as the scenes have them");
    cli.version_flag();
    cli.add_footer(pb_host::files_help(pb_host::process_env(), false));
    // A value means there is nothing to run, be it help, version or a refusal, and is the status
    // to leave with. Code below this line can count on checked values.
    if (const auto status = pb_cli::parse_or_exit(cli, argc, argv, "pitchburst-sim", PB_VERSION)) return *status;
    // Clashes between options can only be seen once all of them are parsed, so they are tested
    // here and not in the handlers.
    if (file && scene) return fail("--scene and --file name two scenes; give one");
    if (course_seed && (file || scene)) return fail("--course names its own scene; give it without --scene and --file");
    service_options.push_token_file = push_token;
    std::string error;

    pb_host::GameOptions options;
    // Without --data-dir this stays empty and the saved state lives in memory.
    options.data_dir = data_dir;
    options.journal_prefs = true;
    options.course_threads = threads_given.value_or(1);
    options.make_course = pb_courses::make_course;
    // Uses a game with default options, not `options`, so validating scenes does not open the
    // --data-dir given.
    if (check_scenes) {
        auto game = pb_host::make_game({});
        const auto dir = check_dir.value_or(pb_host::scenes_dir());
        // The catalogue is checked only if the scenes pass, so `error` describes the first check
        // that failed. `!check_dir` is true just when the game's own folder is being checked.
        if (!pb_host::check_all_scenes(*game->engine, dir, &error) ||
            !pb_host::check_level_catalogue(*game->engine, dir, !check_dir, &error)) {
            std::cerr << error << "\n";
            return pb_host::exit_failed;
        }
        std::cout << game->engine->catalogue().size() << " scenes valid\n";
        return pb_host::exit_ok;
    }
    const int threads = threads_given.value_or(2);
    // One tool runs per call. If several are given, the first in the order levels, naive,
    // make_levels, generate is taken and the rest are ignored.
    if (levels || naive || make_levels || generate_seed) {
        // The worlds these play say nothing worth reading; their verdicts are the output.
        pb::set_log_sink([](const std::string&) {});
        pb_courses::ToolOptions tools;
        tools.levels = level_list;
        tools.threads = threads;
        bool ok = true;
        if (levels) {
            pb_host::LevelsReportOptions report;
            report.measure = true;
            report.threads = threads;
            ok = pb_host::print_levels_report(std::cout, pb_host::assets_dir() / "scripts", report);
        } else if (naive) {
            ok = pb_courses::print_naive_report(std::cout, pb_host::scenes_dir(), tools);
        } else if (make_levels) {
            // With --out, scenes and solutions both go to that one directory; without it they go
            // to their separate asset folders.
            ok = pb_courses::make_levels(std::cout, out_dir.value_or(pb_host::scenes_dir()),
                                         out_dir.value_or(pb_host::assets_dir() / "scripts"), tools);
        } else {
            // An empty path stands for no --out.
            ok = pb_courses::print_generated(std::cout, *generate_seed, out_dir.value_or(std::filesystem::path{}), threads);
        }
        pb::reset_log_sink();
        return ok ? pb_host::exit_ok : pb_host::exit_failed;
    }
    // Silences the log from here through the engine's shutdown; the sink is restored before the
    // summary prints.
    if (quiet) pb::set_log_sink([](const std::string&) {});

    if (reminders) {
        // Falls back to the player's own data directory, unlike a run, which without --data-dir
        // keeps its state in memory.
        const auto dir = data_dir.value_or(pb_base::default_data_dir());
        pb_services::list_reminders(dir / "services.sqlite", std::cout);
        return 0;
    }

    // The script is read before anything starts, so a bad one costs no run.
    std::optional<pb_host::Script> script;
    if (script_path) {
        script = pb_host::Script::parse_file(script_path->string(), &error);
        if (!script) return fail(error);
    }
    bool busy = false;
    // `busy` tells a data directory in use by another game from other failures, so that a caller
    // can see from the status which one it was.
    auto game = pb_host::make_game(options, &error, &busy);
    if (!game) return fail(error, busy ? pb_host::exit_busy : pb_host::exit_bad_input);
    if (course_seed) {
        // Made at once: the runner waits for it, so a script plays the same course every time.
        game->courses->request(*course_seed);
        // Null when the course could not be made; status() then holds the reason. That counts as a
        // failed run, not as bad input.
        const auto made = game->courses->course(*course_seed);
        std::cout << "course asked: " << *course_seed << "\n";
        if (!made) {
            std::cout << "course failed: " << game->courses->status(*course_seed).why << "\n";
            return pb_host::exit_failed;
        }
        std::cout << "course seed: " << made->seed << "\n";
        for (const std::string& s : made->skipped) std::cout << "course skipped: " << s << "\n";
        std::cout << "course look: " << made->look << "\n";
        std::cout << "course hash: " << pb_host::state_hash_text(made->hash) << "\n";
        // With no --script the course's own solution becomes the script, and everything below
        // treats it like one read from a file: its frame time, preferences and assist apply too.
        if (!script) {
            script = pb_host::Script::parse_text(made->script_text, &error);
            if (!script) return fail("the course's solution: " + error, pb_host::exit_failed);
        }
    }
    // Worked out after the course block, because the script may only have come into being there.
    // --dt wins over the script's value, which wins over 1/60.
    const double dt = given_dt.value_or(script && script->dt ? *script->dt : 1.0 / 60.0);
    std::optional<pb_host::Script> ghost;
    if (ghost_file) {
        ghost = pb_host::Script::parse_file(ghost_file->string(), &error);
        if (!ghost) return fail(error);
    }
    pb_engine::SettingsOverrides one_run;
    if (language) {
        // Needs the made game to check against, so a bad code is refused here and not while
        // parsing.
        if (const std::string why = pb_host::check_language(*game, *language); !why.empty()) return fail(why);
        one_run.language = *language;
    }
    // A recorded run replays as it was played.
    if (assist || (script && script->assist)) one_run.assist = true;
    else if (script) one_run.assist = false;
    // With a script, assist is forced on or off to match it, though --assist turns it on
    // regardless. With neither, the override is left alone.
    game->settings->set_overrides(one_run);
    if (offline) pb_host::apply_flag(*game, "--offline");
    // Stored before the scene loads, so its start-up code finds these values.
    if (script)
        for (const auto& [k, v] : script->prefs) game->prefs->set_int(k, v);
    // Comes after the script's preferences so that --set wins: a script's leveldone=1 with --set
    // leveldone=5 leaves 5. Among repeated --set options for one key the last one counts.
    for (const auto& [k, v] : presets) game->prefs->set_int(k, v);
    pb_host::SimServices sim_services(*game, service_options);
    if (!sim_services.prepare(&error)) return fail(error);

    // --course, then --file, then a build index. A script's own scene matters only in the last
    // case.
    if (course_seed) {
        if (!game->courses->load_now(*course_seed, &error)) return fail(error, pb_host::exit_failed);
    } else if (file) {
        if (!game->engine->load_file_now(*file, &error)) return fail(error);
    } else {
        const int index = scene.value_or(script && script->scene ? *script->scene : pb_host::first_scene(*game->engine));
        // Asked before loading so that an unknown index is reported as bad input, while a known
        // scene that fails to load is a failed run.
        if (!game->engine->catalogue().count(index)) return fail(pb_cli::no_such_scene(index, game->engine->catalogue()));
        if (!game->engine->load_now(index, &error)) return fail(error, pb_host::exit_failed);
    }
    // Must follow the load, as it acts on the scene now in the engine, and must come before the
    // script is moved into the host below.
    if (script) pb_host::start_like(*game->engine, *script);

    pb_engine::Engine& engine = *game->engine;
    // Remembered for --until-outcome and for the verdict, which both compare against where the run
    // began.
    const int start_scene = engine.scene_index();
    pb_host::RunWatch watch;
    pb_host::RunPanels panels;
    // The callbacks capture sim_services, watch and engine by reference. All three are declared
    // earlier, so they outlive the host.
    pb_host::Host host(*game, dt, {[&](double d) { return sim_services.waiting(d); }, [&] { sim_services.pump(); },
                                  [&] {
                                      watch.after_frame(engine);
                                      sim_services.after_frame();
                                  }});
    // Moves the script's contents away: its frame time, preferences, assist and scene have all
    // been read by now, and nothing below may read them again.
    if (script) host.play(std::move(*script));
    // Recording, best runs and the ghost are all set up before the first frame, so they cover the
    // run from its start.
    if (record) host.record_to(*record);
    // On a data directory the runner keeps best runs and races them as the window does.
    if (data_dir) host.keep_best_runs(*data_dir / "replays");
    if (ghost) host.race(*ghost);
    std::string outcome = "none (duration reached)";
    // Rounded, not cut off, since the division can land just under a whole number: 60 s at 1/60 is
    // 3600 frames. A duration of 0 runs none and keeps the default outcome. Frames spent waiting
    // for an advert use up this count as well.
    const auto frames = static_cast<std::uint64_t>(std::llround(duration / dt));
    for (std::uint64_t f = 0; f < frames; ++f) {
        const pb_host::FrameResult r = host.frame();  // a frame that did not run waited for an advert
        // Tested before `ran`, so the end of the script stops the loop even on a frame that did
        // not run. Such a last frame is not passed to the watch or the panels here.
        if (r.script_ended) {
            outcome = "script ended at " + fmt(static_cast<float>(host.run_time()));
            break;
        }
        // Nothing moved on a waiting frame, so the observers and the outcome tests skip it.
        if (!r.ran) continue;
        watch.after_frame(engine);
        panels.after_frame(engine);
        if (r.quit) {
            outcome = "quit";
            break;
        }
        // An exact comparison: slow motion with a small scale does not count as frozen.
        if (until_outcome && engine.time_scale() == 0) {
            outcome = "time stopped at " + fmt(static_cast<float>(engine.real_time()));
            break;
        }
        // Compares build indices, so loading the same scene again does not end the run.
        if (until_outcome && engine.scene_index() != start_scene) {
            outcome = "scene " + std::to_string(engine.scene_index()) + " loaded at " +
                      fmt(static_cast<float>(engine.real_time()));
            break;
        }
    }
    std::vector<std::string> unwritten;
    // False when something could not be written. The summary still prints, and only the final
    // status shows the failure, next to the lines collected in `unwritten`.
    const bool recorded = host.finish(&unwritten);
    // Comes after host.finish and before the log sink is restored, so with --quiet the log lines
    // of the shutdown stay hidden too.
    engine.shut_down();
    if (quiet) pb::reset_log_sink();
    for (const std::string& line : unwritten) std::cerr << "pitchburst-sim: " << line << "\n";
    print_summary(*game, outcome, language ? pb_host::current_catalogue(*game) : nullptr, panels);
    std::cout << "verdict: " << watch.verdict(engine, start_scene) << "\n";
    // Asks the host and not the `ghost` option, because with --data-dir a kept best run can be
    // raced without --ghost. Null means there was no race.
    if (const pb_host::GhostRace* race = host.ghost()) {
        const pb_host::Ghost& g = race->ghost();
        std::cout << "ghost: a run of " << fmt(static_cast<float>(g.length())) << " s in " << g.points() << " track points; "
                  << race->splits().size() << " of " << g.mark_times().size() << " marks passed";
        // fmt writes the minus itself, so only the plus is added: 0.25 prints as "+0.250" and -0.1
        // as "-0.100".
        for (const auto& split : race->splits()) std::cout << " " << (split.delta >= 0 ? "+" : "") << fmt(static_cast<float>(split.delta));
        std::cout << "\n";
    }
    sim_services.print(std::cout);
    // Printed last, after the services' report, so the hash closes the output.
    if (print_hash) std::cout << "state-hash: " << pb_host::state_hash_text(pb_host::state_hash(*game)) << "\n";
    // The status tells whether everything was written, not how the run went: a lost run still
    // leaves with exit_ok, and the verdict line has to be read for the result.
    return recorded ? pb_host::exit_ok : pb_host::exit_failed;
}
