// pitchburst: the game in a window.
#include <cstdio>
#include <iostream>
#include <string>

#include "app/common.h"
#include "engine/pref_store.h"
#include "frontend/app.h"
#include "frontend/options.h"
#include "frontend/window.h"

int main(int argc, char** argv) {
    pb_frontend::Options options;
    std::string error;
    if (!pb_frontend::parse_options(argc, argv, options, &error)) {
        std::cerr << "pitchburst: " << error << "\n" << pb_frontend::usage_text();
        return 2;
    }
    if (options.help) {
        std::cout << pb_frontend::usage_text();
        return 0;
    }
    if (options.version) {
        std::cout << "pitchburst " << PB_VERSION << "\n";
        return 0;
    }
    // Checked before anything is opened, so a headless machine gets one clear line, not a crash.
    if (!pb_frontend::display_named()) {
        std::cerr << pb_frontend::no_display_message("neither DISPLAY nor WAYLAND_DISPLAY is set") << "\n";
        return 3;
    }

    pb_app::GameOptions game_options;
    game_options.data_dir = options.data_dir.value_or(pb_engine::default_data_dir());
    auto game = pb_app::make_game(game_options, &error);
    if (!game) {
        std::cerr << "pitchburst: " << error << "\n";
        return 1;
    }
    if (options.offline) pb_services::apply_service_flag(*game->services, "--offline");
    const int scene = options.scene.value_or(pb_app::first_scene(*game->engine));
    if (!game->engine->load_now(scene, &error)) {
        std::cerr << "pitchburst: " << error << "\n";
        return 1;
    }

    pb_frontend::AppContext context;
    context.engine = game->engine.get();
    context.services = game->services.get();
    context.data_dir = *game_options.data_dir;
    context.start_notice = game->notice;
    return pb_frontend::run_app(context, options);
}
