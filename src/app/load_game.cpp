/*
 * Makes the game and brings it to the start of its first scene. Overrides and saved values go in
 * before the scene loads, and the replay's start is applied after it. On failure the result holds
 * no game, only an error and a status.
 */
#include "app/load_game.h"

#include "app/cli.h"
#include "engine/engine.h"
#include "engine/settings_file.h"
#include "host/exit_status.h"
#include "host/player_settings.h"

namespace pb_app {

LoadedGame load_game(const pb_host::GameOptions& game_options, const pb_app::Options& options,
                      const std::optional<pb_host::Script>& replay) {
    LoadedGame out;
    out.game = pb_host::make_game(game_options, &out.error);
    if (!out.game) return out;
    if (options.language) {
        if (std::string why = pb_host::check_language(*out.game, *options.language); !why.empty()) {
            out.error = std::move(why);
            out.status = pb_host::exit_bad_input;
            out.game.reset();
            return out;
        }
    }
    pb_engine::SettingsOverrides overrides;
    overrides.fullscreen = options.fullscreen;
    overrides.language = options.language;
    // Turns 0..1 into a whole percentage; the added half rounds to nearest, so 0.555 gives 56 and
    // not 55.
    if (options.volume) overrides.master_volume = static_cast<int>(*options.volume * 100.0f + 0.5f);
    // A recorded run plays as it was played, the player's own choice aside.
    if (replay) overrides.assist = replay->assist;
    out.game->settings->set_overrides(overrides);
    if (options.offline) pb_host::apply_flag(*out.game, "--offline");
    if (replay)
        for (const auto& [key, value] : replay->prefs) out.game->prefs->set_int(key, value);
    // The command line's scene wins over the replay's, which wins over the default one.
    const int scene = options.scene.value_or(replay && replay->scene ? *replay->scene
                                                                     : pb_host::first_scene(*out.game->engine));
    if (!out.game->engine->catalogue().count(scene)) {
        out.error = pb_cli::no_such_scene(scene, out.game->engine->catalogue());
        out.status = pb_host::exit_bad_input;
        out.game.reset();
        return out;
    }
    out.game->engine->set_records_drawn_poses(true);
    // A failed load drops the game and leaves the status at its default, exit_failed; start_like
    // runs only on a loaded scene.
    if (!out.game->engine->load_now(scene, &out.error)) out.game.reset();
    else if (replay) pb_host::start_like(*out.game->engine, *replay);
    return out;
}

}  // namespace pb_app
