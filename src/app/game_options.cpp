/*
 * Turns the window's command line into an Options and renders the help from the same declarations.
 * parse_options and usage_text each build their own parser and pass it to declare, so an option
 * added there is parsed and documented at once. Handlers check a single value as it is read; rules
 * that involve two options come after the parse.
 */
#include "app/game_options.h"

#include "app/cli.h"
#include "host/script.h"
#include "base/numbers.h"

namespace pb_app {

namespace {

// Binds every option of the window's command line to `o`.
void declare(pb_cli::CommandLine& cli, Options& o) {
    using pb_cli::PathKind;
    // Both flags set one optional through a handler. With neither given it stays empty, which
    // leaves the player's setting in force.
    cli.flag("--windowed", [&o] { o.fullscreen = false; }, "play in a window this time (default: as in the settings)");
    cli.flag("--fullscreen", [&o] { o.fullscreen = true; }, "play full screen this time (F11 toggles and keeps it)");
    cli.text("--size", [&o](const std::string& v) {
        // Splits at the first 'x': "1280x720" gives 1280 and 720. Without an 'x' neither half is
        // parsed, since npos + 1 wraps to 0 and would read the whole text as the height.
        const auto x = v.find('x');
        const auto w = x == std::string::npos ? std::nullopt : pb_base::parse_integer(v.substr(0, x));
        const auto h = x == std::string::npos ? std::nullopt : pb_base::parse_integer(v.substr(x + 1));
        // The bounds are tested on the wide integers, before the casts to int below.
        if (!w || !h || *w < 160 || *h < 120 || *w > 16384 || *h > 16384)
            throw pb_cli::BadValue("WxH, at least 160x120 and at most 16384x16384, e.g. 1280x720");
        o.width = static_cast<int>(*w);
        o.height = static_cast<int>(*h);
    }, "WxH", "window size (default 1280x720)");
    cli.integer("--scene", o.scene, 0, pb_host::Script::max_scene, "N", "open the scene of build index N (default: scene 0, else the sample course)");
    cli.text("--course", [&o](const std::string& v) {
        const auto n = pb_base::parse_integer(v);
        // Negative numbers are refused before the cast to unsigned, where -1 would become a huge
        // seed.
        if (!n || *n < 0) throw pb_cli::BadValue("a whole number from 0 up");
        o.course = static_cast<std::uint64_t>(*n);
    }, "SEED", "ask for the course made from SEED and play it once it is made (the first scene shows\n"
               "meanwhile; a course kept in the data directory opens at once)");
    cli.path("--data-dir", o.data_dir, PathKind::data_dir, "DIR", "keep saved state in DIR (default: the player's data directory)");
    cli.flag("--offline", o.offline, "no network: the services fail (no sign-in, no adverts) and the offline notice shows");
    cli.text("--volume", [&o](const std::string& v) {
        const auto d = pb_base::parse_decimal(v);
        if (!d || *d < 0 || *d > 1) throw pb_cli::BadValue("a volume from 0 to 1");
        o.volume = static_cast<float>(*d);
    }, "V", "master volume 0..1 this time (default: as in the settings, 0.8 at first)");
    // Only stored here: load_game checks the code once the game is made.
    cli.text("--language", [&o](const std::string& v) { o.language = v; }, "CODE",
             "show the texts in this language this time: en, tr, or any catalogue of assets/lang\n"
             "(default: as in the settings, else the locale's: Turkish for tr, else English)");
    cli.path("--script", o.script, PathKind::file, "FILE", "feed a timed input script, as pitchburst-sim does");
    cli.path("--replay", o.replay, PathKind::file, "FILE",
             "play a recorded run from its scene, frame time and saved values (the player's are not touched)");
    cli.path("--record", o.record, PathKind::output_file, "FILE",
             "write this run's input to FILE (the last run of each scene is kept in DIR/replays anyway)");
    cli.path("--screenshot", o.screenshot, PathKind::output_file, "FILE", "save the frame shown at --after seconds as a PNG, then exit");
    cli.number("--after", o.after, {0, 3600}, "SECONDS", "when --screenshot takes its picture (default 0: the first frame)");
    cli.number("--dt", o.fixed_dt, {pb_host::Script::min_dt, pb_host::Script::max_dt}, "SECONDS", "fixed frame time instead of the measured one (a screenshot run uses 1/60)");
    cli.flag("--fps", o.fps, "show the frame time; print start-up and frame figures to stderr");
    cli.flag("--verbose", o.verbose, "write the log's detail lines too (what the services are doing)");
    cli.flag("--reminders", o.reminders, "list the scheduled training reminders (of --data-dir) and exit");
    cli.version_flag();
}

const char* description = "Pitchburst, the football obstacle course, in a window.";

}  // namespace

// The options are bound to a throwaway object because the help needs the declarations and nothing
// is parsed.
std::string usage_text(const std::string& footer) {
    pb_cli::CommandLine cli("pitchburst", description);
    Options ignored;
    declare(cli, ignored);
    if (!footer.empty()) cli.add_footer(footer);
    return cli.help();
}

// Values go straight into `o` while parsing, so after a false return it may be partly filled.
// `error` may be null.
bool parse_options(int argc, const char* const* argv, Options& o, std::string* error) {
    pb_cli::CommandLine cli("pitchburst", description);
    declare(cli, o);
    std::string why;
    switch (cli.parse(argc, argv, &why)) {
        case pb_cli::CommandLine::Outcome::help: o.help = true; break;
        case pb_cli::CommandLine::Outcome::version: o.version = true; break;
        case pb_cli::CommandLine::Outcome::run: break;
        case pb_cli::CommandLine::Outcome::bad:
            if (error) *error = why;
            return false;
    }
    // Both options would fill the one input the game reads, so neither is preferred silently.
    if (o.script && o.replay) {
        if (error) *error = "--script and --replay both give the input; give one";
        return false;
    }
    // Has to follow the parse, when it is known whether --dt was given; an explicit --dt is kept.
    if (o.screenshot && !o.fixed_dt) o.fixed_dt = 1.0 / 60.0;
    return true;
}

}  // namespace pb_app
