// What both executables share: finding the assets, building the registry, the store and the world.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/catalogue.h"
#include "engine/engine.h"
#include "engine/settings_file.h"
#include "host/course_maker.h"
#include "host/pref_journal.h"
#include "host/pref_sandbox.h"
#include "engine/pref_store.h"
#include "platform/reachability.h"
#include "platform/registry.h"
#include "platform/url_opener.h"
#include "services/local_services.h"

namespace pb_host {

// $PITCHBURST_ASSETS, else the assets beside the running program (see desktop_paths.h).
[[nodiscard]] std::filesystem::path assets_dir();
[[nodiscard]] std::filesystem::path scenes_dir();

struct GameOptions {
    std::optional<std::filesystem::path> data_dir;  // none: saved state in memory only
    bool journal_prefs = false;                     // note every preference write (Game::journal)
    bool service_history = true;                    // the services keep what happened, for a summary
    // How courses made from a seed are made: at once when asked (the runner, tests), on a thread
    // of their own (the window), handed to `send_course` (the page's worker), or not at all.
    enum class CourseMaking { at_once, background, elsewhere, refused };
    CourseMaking course_making = CourseMaking::at_once;
    std::string course_refusal = "courses are made in the desktop game";
    // pb_courses::make_course, or a quicker one in tests; none: no course is made here. Set by the
    // programs that make courses, so that the page does not carry the generator.
    MakeCourseFn make_course;
    int course_threads = 1;
    std::function<bool(std::uint64_t seed)> send_course;  // for CourseMaking::elsewhere
};

struct Game {
    std::optional<pb_base::DataDirLock> lock;  // held while the game runs on a data directory
    pb::Registry registry;
    std::unique_ptr<pb::PrefStore> prefs;
    std::unique_ptr<pb_services::LocalServices> services;
    std::unique_ptr<PrefJournal> journal;  // in front of prefs when asked for; the engine writes through it
    std::unique_ptr<PrefSandbox> sandbox;  // in front of both: what the world reads and writes
    // The desktop's browser launcher and network interfaces: the engine holds them, so they come first.
    std::unique_ptr<pb::UrlOpener> url_opener;
    std::unique_ptr<pb::ReachabilitySource> reachability;
    std::unique_ptr<pb_engine::Engine> engine;
    // After the engine, so that it goes first: its thread is stopped before the engine is gone.
    std::unique_ptr<CourseMaker> courses;
    pb_engine::Catalogues catalogues;                 // the texts by language (assets/lang)
    std::unique_ptr<pb_engine::SettingsFile> settings;  // the player's; the engine reads them
    std::string notice;  // set when the saved state needed attention at start
};

// Null, with the reason in `error`, when the data directory cannot be used; `busy` tells whether
// that is because another game already runs on it.
[[nodiscard]] std::unique_ptr<Game> make_game(const GameOptions& options, std::string* error = nullptr,
                                              bool* busy = nullptr);

// A service flag such as "--offline" (no services, and the network counts as not reachable).
void apply_flag(Game& game, const std::string& flag);

// Delivers the services' due events; call before every frame with the engine's real time.
void pump_services(Game& game);

// The scene that opens at launch: scene 0 when there is one, else the sample course.
[[nodiscard]] int first_scene(const pb_engine::Engine& engine);
inline constexpr int sample_course_index = 99;

}  // namespace pb_host
