/*
 * Assembles a Game in dependency order: data lock, preference store, services, the layers over the
 * store, the engine, then what plugs into the engine. The engine and the handlers keep references
 * or raw pointers to other members, so a Game must stay whole while it runs. Each frame
 * afterwards, pump_services feeds the engine's clock to the services.
 */
#include "host/make_game.h"

#include <cstdlib>

#include "host/desktop_paths.h"
#include "host/games_catalogue.h"
#include "host/player_settings.h"
#include "engine/memory_prefs.h"
#include "engine/pref_store.h"
#include "game/game.h"
#include "game/settings.h"
#include "platform/log.h"
#include "services/browser_launcher.h"
#include "services/interface_reachability.h"

namespace pb_host {

std::filesystem::path assets_dir() {
    const std::filesystem::path exe_dir = executable_path().parent_path();
    // None found: the installed place, so that the load error names where the assets belong.
    return find_assets(exe_dir, process_env()).value_or(exe_dir / ".." / "share" / "pitchburst" / "assets");
}

std::filesystem::path scenes_dir() { return assets_dir() / "scenes"; }

// Only a lock that cannot be had returns null. Notices from the store and the services are
// gathered in game->notice and do not stop the start.
std::unique_ptr<Game> make_game(const GameOptions& options, std::string* error, bool* busy) {
    auto game = std::make_unique<Game>();
    pb_game::register_all(game->registry);
    if (options.data_dir) {
        // Taken before any store is opened, so a second game on the same directory leaves here
        // without touching the saved data.
        game->lock = pb_base::DataDirLock::acquire(*options.data_dir, error, busy);
        if (!game->lock) return nullptr;
        game->prefs = pb_engine::SqlitePrefStore::open(*options.data_dir, &game->notice);
    } else {
        game->prefs = std::make_unique<pb_engine::MemoryPrefStore>();
    }
    game->services = std::make_unique<pb_services::LocalServices>(
        options.data_dir ? *options.data_dir / "services.sqlite" : std::filesystem::path{});
    // Joins with "; " only when the store has already left a notice.
    if (const std::string& told = game->services->start_notice(); !told.empty())
        game->notice += (game->notice.empty() ? "" : "; ") + told;
    game->services->ads().set_test_unit(pb_settings::test_interstitial_unit);
    game->services->set_keep_history(options.service_history);
    register_games_catalogue(game->services->games());
    if (options.journal_prefs) game->journal = std::make_unique<PrefJournal>(*game->prefs);
    // The engine writes to the sandbox, which passes on to the journal if there is one, and so to
    // the store. While the sandbox is apart, its writes stop there and the journal notes none of
    // them.
    game->sandbox = std::make_unique<PrefSandbox>(game->journal ? static_cast<pb::PrefStore&>(*game->journal) : *game->prefs);
    game->engine = std::make_unique<pb_engine::Engine>(game->registry, *game->sandbox);
    game->engine->set_services(game->services->services());
    game->url_opener = std::make_unique<pb_services::BrowserLauncher>();
    game->reachability = std::make_unique<pb_services::InterfaceReachability>();
    game->engine->set_url_opener(game->url_opener.get());
    game->engine->set_reachability_source(game->reachability.get());
    // A store in memory has no such handler. With a database, a failed save becomes a notice in
    // the game instead of ending the run.
    if (auto* sqlite = dynamic_cast<pb_engine::SqlitePrefStore*>(game->prefs.get())) {
        pb_engine::Engine* engine = game->engine.get();
        sqlite->set_error_handler([engine](const std::string& why) {
            engine->post_logged_notice("Progress could not be saved: " + why);
        });
    }
    game->engine->set_scene_dir(scenes_dir());
    CourseMakerOptions making;
    making.background = options.course_making == GameOptions::CourseMaking::background;
    if (options.course_making == GameOptions::CourseMaking::refused) making.refusal = options.course_refusal;
    if (options.data_dir) making.keep_dir = *options.data_dir / "courses";
    making.make = options.make_course;
    making.threads = options.course_threads;
    // With nowhere to send a seed, this mode falls back to the refusal text.
    if (options.course_making == GameOptions::CourseMaking::elsewhere) {
        making.send = options.send_course;
        if (!making.send) making.refusal = options.course_refusal;
    }
    game->courses = std::make_unique<CourseMaker>(*game->engine, std::move(making));
    game->engine->set_courses(game->courses.get());
    // Comes after the engine is built, because the settings are handed to it and their error
    // handler posts notices through it.
    attach_settings(*game, options.data_dir, process_env());
    return game;
}

void apply_flag(Game& game, const std::string& flag) {
    pb_services::apply_service_flag(*game.services, flag);
    // The services and the engine each hold their own view of the network, so this flag has to
    // reach both.
    if (flag == "--offline") game.engine->set_reachability(pb::Reachability::not_reachable);
}

void pump_services(Game& game) { game.services->pump(game.engine->real_time()); }

int first_scene(const pb_engine::Engine& engine) {
    return engine.catalogue().count(0) ? 0 : sample_course_index;
}

}  // namespace pb_host
