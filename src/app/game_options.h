// The command line of the windowed game.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace pb_app {

struct Options {
    bool help = false;
    bool version = false;
    // Given: overrides the player's settings for this run.
    std::optional<bool> fullscreen;
    int width = 1280, height = 720;
    std::optional<std::filesystem::path> data_dir;  // none: the player's default
    std::optional<int> scene;
    std::optional<std::uint64_t> course;  // a seed whose made course opens once it is made
    bool offline = false;
    std::optional<float> volume;           // master volume 0..1
    std::optional<std::string> language;   // a catalogue's code, checked once the catalogues are read
    std::optional<std::filesystem::path> screenshot;
    double after = 0;
    std::optional<std::filesystem::path> script;
    std::optional<std::filesystem::path> replay;  // a recorded run, played from its own start
    std::optional<std::filesystem::path> record;  // where this run's input is written
    std::optional<double> fixed_dt;  // set by --dt; a screenshot run uses 1/60 unless told otherwise
    bool fps = false;
    bool verbose = false;  // the log's detail lines too (the services' own notes)
    bool reminders = false;  // list the scheduled training reminders and exit
};

// False, with the reason in `error`, on an unknown option or a bad value.
bool parse_options(int argc, const char* const* argv, Options& out, std::string* error);

// `footer`: more lines after the exit statuses.
[[nodiscard]] std::string usage_text(const std::string& footer = "");

}  // namespace pb_app
