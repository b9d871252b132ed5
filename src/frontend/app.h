// The game in a window: the frame loop that feeds input, pumps the services, advances the world,
// plays its sounds and draws it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "frontend/options.h"

namespace pb_engine {
class Engine;
class Catalogues;
}
namespace pb_services {
class LocalServices;
}

namespace pb_frontend {

struct AppContext {
    pb_engine::Engine* engine = nullptr;
    pb_services::LocalServices* services = nullptr;
    std::filesystem::path screenshot_dir;  // where F12 saves
    std::string start_notice;        // shown for a few seconds at start
    const pb_engine::Catalogues* catalogues = nullptr;  // the texts by language; none: as the scenes have them
};

class App;

// The window of the game. Opening it (display, window, GL context, shaders, font) does not need
// the game, so the two can be made at the same time.
class GameWindow {
public:
    explicit GameWindow(const Options& options);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // False with one line to print and the exit code (3: no display or no GL context, 2: a bad
    // input script).
    bool open(std::string* error, int* exit_code);
    // Runs until the game quits or the window closes; returns the process exit code.
    int run(const AppContext& context);

private:
    std::unique_ptr<App> app_;
};

// Milliseconds since this process started (from /proc, to 10 ms), or -1 when unknown.
[[nodiscard]] double process_age_ms();

}  // namespace pb_frontend
