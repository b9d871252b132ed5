// The game in a window: the frame loop that feeds input, pumps the services, advances the world,
// plays its sounds and draws it.
#pragma once

#include <filesystem>
#include <string>

#include "frontend/options.h"

namespace pb_engine {
class Engine;
}
namespace pb_services {
class LocalServices;
}

namespace pb_frontend {

struct AppContext {
    pb_engine::Engine* engine = nullptr;
    pb_services::LocalServices* services = nullptr;
    std::filesystem::path data_dir;  // where F12 saves screenshots
    std::string start_notice;        // shown for a few seconds at start
};

// Runs until the game quits or the window closes; returns the process exit code (0, or non-zero
// when no display or GL context could be had, with one line on stderr).
int run_app(const AppContext& context, const Options& options);

// Milliseconds since this process started (from /proc, to 10 ms), or since `fallback` if unknown.
[[nodiscard]] double process_age_ms();

}  // namespace pb_frontend
