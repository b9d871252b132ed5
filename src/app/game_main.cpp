// pitchburst: the game in a window.
#include <future>
#include <iostream>
#include <string>
#include <thread>

#include "app/cli.h"
#include "base/log.h"
#include "host/courses/course_making.h"
#include "host/make_game.h"
#include "host/desktop_paths.h"
#include "host/log_file.h"
#include "host/player_settings.h"
#include "engine/pref_store.h"
#include "frontend/app.h"
#include "app/game_options.h"
#include "app/load_game.h"
#include "frontend/window.h"

int main(int argc, char** argv) {
    pb_app::Options options;
    std::string error;
    if (!pb_app::parse_options(argc, argv, options, &error)) {
        std::cerr << "pitchburst: " << error << " (see --help)\n";
        return pb_host::exit_bad_input;
    }
    if (options.help) {
        std::cout << pb_app::usage_text(pb_host::files_help(pb_host::process_env(), true));
        return 0;
    }
    if (options.version) {
        std::cout << "pitchburst " << PB_VERSION << "\n";
        return 0;
    }
    if (options.reminders) {  // needs no window, like the runner's
        const auto dir = options.data_dir.value_or(pb_base::default_data_dir());
        pb_services::list_reminders(dir / "services.sqlite", std::cout);
        return 0;
    }
    // A scene that does not exist is bad input, with a display or without.
    if (options.scene) {
        const auto catalogue = pb_engine::scene_catalogue(pb_host::scenes_dir());
        if (!catalogue.count(*options.scene)) {
            std::cerr << "pitchburst: " << pb_cli::no_such_scene(*options.scene, catalogue) << "\n";
            return pb_host::exit_bad_input;
        }
    }
    // Checked before anything is opened, so a headless machine gets one clear line, not a crash.
    if (!pb_frontend::display_named()) {
        std::cerr << pb_frontend::no_display_message("neither DISPLAY nor WAYLAND_DISPLAY is set") << "\n";
        return pb_host::exit_no_display;
    }

    // The input is read before anything opens, so a bad script or replay costs no window.
    std::optional<pb_host::Script> input;
    if (options.script || options.replay) {
        input = pb_host::Script::parse_file((options.replay ? *options.replay : *options.script).string(), &error);
        if (!input) {
            std::cerr << "pitchburst: " << error << "\n";
            return pb_host::exit_bad_input;
        }
    }
    const std::optional<pb_host::Script> replay = options.replay ? input : std::nullopt;

    std::thread warming = pb_frontend::warm_software_gl_driver();

    const std::filesystem::path data_dir = options.data_dir.value_or(pb_base::default_data_dir());
    pb_host::GameOptions game_options;
    game_options.service_history = false;  // nothing prints it, and a session may last hours
    game_options.course_making = pb_host::GameOptions::CourseMaking::background;  // a course takes a while
    game_options.make_course = pb_courses::make_course;
    // Two threads where the machine has a core to spare beyond the game's own: the day's course is
    // ready in half the time, and the frame keeps its core.
    game_options.course_threads = std::thread::hardware_concurrency() >= 3 ? 2 : 1;
    // A replay runs on its own saved values, in memory: the player's progress stays as it is.
    if (!replay) game_options.data_dir = data_dir;
    // A second game on the same data directory leaves before any window appears.
    bool busy = false;
    if (game_options.data_dir && !pb_base::DataDirLock::acquire(*game_options.data_dir, &error, &busy)) {
        std::cerr << "pitchburst: " << error << "\n";
        if (warming.joinable()) warming.join();
        return busy ? pb_host::exit_busy : pb_host::exit_bad_input;
    }
    // Opened once the data directory is known to be free, so a refused second game keeps the
    // running one's log.
    std::string log_error;
    pb_base::set_log_details(options.verbose);
    const auto log = pb_host::LogFile::open(pb_host::log_file(pb_host::process_env(), data_dir, replay.has_value()),
                                            &log_error);
    if (!log) std::cerr << "pitchburst: " << log_error << "\n";
    // The game (saved state, services, first scene) loads while the window and its GL context
    // come up: both take tens of milliseconds and need nothing from each other.
    auto loading = std::async(std::launch::async, pb_app::load_game, game_options, options, replay);
    pb_frontend::WindowOptions window_options;
    window_options.fullscreen = options.fullscreen;
    window_options.width = options.width;
    window_options.height = options.height;
    window_options.screenshot = options.screenshot;
    window_options.after = options.after;
    window_options.fixed_dt = options.fixed_dt;
    window_options.fps = options.fps;
    // Declared before the window: the window's host refers to the game until the window is gone.
    pb_app::LoadedGame loaded;
    pb_frontend::GameWindow window(window_options);
    int code = 0;
    const bool opened = window.open(&error, &code);  // its driver load waits for the warming one
    if (warming.joinable()) warming.join();
    loaded = loading.get();
    if (!opened) {
        std::cerr << error << "\n";
        return code;
    }
    if (!loaded.game) {
        std::cerr << "pitchburst: " << loaded.error << "\n";
        return loaded.status;
    }

    pb_frontend::AppContext context;
    context.game = loaded.game.get();
    context.screenshot_dir = pb_host::screenshot_dir(pb_host::process_env(), data_dir);
    context.start_notice = loaded.game->notice;
    context.step = options.fixed_dt.value_or(replay && replay->dt ? *replay->dt : 1.0 / 60.0);
    context.input = std::move(input);
    context.record = options.record;
    context.course = options.course;
    if (game_options.data_dir) context.last_runs_dir = *game_options.data_dir / "replays";
    return window.run(context);
}
