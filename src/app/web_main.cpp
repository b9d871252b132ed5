// pitchburst in a browser page. The page (web/index.html) passes a few of the window's options
// from its address, has the data directory loaded from IndexedDB before this runs (web/pre.js),
// and writes it back after every write; the frames are the browser's.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/cli.h"
#include "app/game_options.h"
#include "app/load_game.h"
#include "base/data_dir.h"
#include "frontend/app.h"
#include "frontend/web_page.h"
#include "host/exit_status.h"

namespace {

// Alive for the whole life of the page: main returns before the first frame.
struct PageGame {
    pb_app::LoadedGame loaded;
    std::unique_ptr<pb_frontend::GameWindow> window;
};

}  // namespace

int main(int argc, char** argv) {
    pb_app::Options options;
    std::string error;
    if (!pb_app::parse_options(argc, argv, options, &error)) {
        std::cerr << "pitchburst: " << error << "\n";
        return pb_host::exit_bad_input;
    }
    const bool stepped = pb_frontend::page_steps_frames();
    if (stepped && !options.fixed_dt) options.fixed_dt = 1.0 / 60.0;  // one frame of the world per step

    auto page = new PageGame;  // never freed: the page's frames use it until the tab goes
    const std::filesystem::path data_dir = options.data_dir.value_or(pb_base::default_data_dir());
    pb_host::GameOptions game_options;
    game_options.data_dir = data_dir;
    // The page has no threads, and a course made on its one loop would stop the game for its
    // length: the page's worker makes them.
    game_options.course_making = pb_host::GameOptions::CourseMaking::elsewhere;
    game_options.send_course = pb_frontend::page_makes_course;
    page->loaded = pb_app::load_game(game_options, options, std::nullopt);
    if (!page->loaded.game) {
        std::cerr << "pitchburst: " << page->loaded.error << "\n";
        pb_frontend::tell_page_ended(page->loaded.status, page->loaded.error);
        return page->loaded.status;
    }

    pb_frontend::WindowOptions window_options;
    // SDL follows the canvas's size as the page's style sets it (the whole page) only when the
    // size asked for differs from it at the start; no page is one pixel.
    window_options.width = 1;
    window_options.height = 1;
    window_options.fixed_dt = options.fixed_dt;
    window_options.fps = options.fps;
    page->window = std::make_unique<pb_frontend::GameWindow>(window_options);
    int code = 0;
    if (!page->window->open(&error, &code)) {
        std::cerr << error << "\n";
        pb_frontend::tell_page_ended(code, error);
        return code;
    }

    pb_frontend::AppContext context;
    context.game = page->loaded.game.get();
    context.screenshot_dir = "/tmp";  // a page's screenshot stays out of the saved data
    context.start_notice = page->loaded.game->notice;
    context.step = options.fixed_dt.value_or(1.0 / 60.0);
    context.last_runs_dir = data_dir / "replays";
    context.course = options.course;
    pb_frontend::play_in_page(*page->window, *page->loaded.game, context, stepped);
    return 0;
}
