// The game in a window: the frame loop that feeds input, pumps the services, advances the world,
// plays its sounds and draws it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/script.h"

namespace pb_host {
struct Game;
class Host;
}

namespace pb_frontend {

// What the window itself is asked for by its program's command line.
struct WindowOptions {
    std::optional<bool> fullscreen;  // none: as the settings say
    int width = 1280, height = 720;
    std::optional<std::filesystem::path> screenshot;  // save the frame at `after` seconds, then exit
    double after = 0;
    std::optional<double> fixed_dt;  // step by this instead of pacing to real time
    bool fps = false;                // show and print frame figures
    bool unpaced = false;            // no wait for the next period: as many frames as the machine draws
};

struct AppContext {
    pb_host::Game* game = nullptr;
    std::filesystem::path screenshot_dir;  // where F12 saves
    std::string start_notice;        // shown for a few seconds at start
    double step = 1.0 / 60.0;        // the fixed frame time the world is stepped by
    std::optional<pb_host::Script> input;                 // a script or a replay to play
    std::optional<std::filesystem::path> record;            // where the whole run is recorded
    std::optional<std::filesystem::path> last_runs_dir;     // where the last run of each scene is kept
    std::optional<std::uint64_t> course;  // a seed whose made course is played once it is made
    // Called before each frame with the time the frame before took (milliseconds, without the wait
    // for the next period): a driver such as the soak benchmark feeds the host from here. False ends
    // the run.
    std::function<bool(pb_host::Host& host, double busy_ms)> before_frame;
};

class App;

// The window of the game. Opening it (display, window, GL context, shaders, font) does not need
// the game, so the two can be made at the same time.
class GameWindow {
public:
    explicit GameWindow(const WindowOptions& options);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // False with one line to print and the exit code (3: no display or no GL context, 2: a bad
    // input script).
    bool open(std::string* error, int* exit_code);
    // Runs until the game quits or the window closes; returns the process exit code. The desktop's.
    int run(const AppContext& context);
    // Plays the game through the frame loop (frontend/frame_loop.h); `done` gets the exit code.
    // In the browser this returns at once and the page drives the frames.
    void start(const AppContext& context, std::function<void(int)> done);
    // The loop by hand, for a page whose test steps the frames itself: begin, then frame() until
    // it returns false, then finish() for the exit code.
    void begin(const AppContext& context);
    bool frame();
    int finish();
    // Writes the run of the scene so far (the page's tab may close without finish()).
    void keep_run_so_far();

private:
    std::unique_ptr<App> app_;
};

// Milliseconds since this process started (from /proc, to 10 ms), or -1 when unknown.
[[nodiscard]] double process_age_ms();

}  // namespace pb_frontend
