// pitchburst-sim: the game without a window. Loads a scene, feeds a timed input script at a fixed
// frame time, prints the log and a summary of where everything ended up.
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/common.h"
#include "app/scene_checks.h"
#include "engine/pref_store.h"
#include "engine/scene_loader.h"
#include "engine/script.h"
#include "platform/log.h"

namespace {

const char* usage =
    "usage: pitchburst-sim [options]\n"
    "  --scene N            load the scene of build index N (default: scene 0, else the sample course)\n"
    "  --file PATH          load a scene file instead\n"
    "  --script PATH        feed this input script (format in README.md)\n"
    "  --dt SECONDS         fixed frame time (default 1/60)\n"
    "  --duration SECONDS   stop after this much real time (default 60)\n"
    "  --until-outcome      stop as soon as the run freezes (time scale 0) or the scene changes\n"
    "  --set KEY=VALUE      store an integer preference before the scene starts (repeatable)\n"
    "  --data-dir DIR       keep saved state in DIR (default: in memory, nothing written)\n"
    "  --check-scenes [DIR] validate every scene file and exit\n"
    "  --reminders          list the scheduled training reminders (of --data-dir, else the player's)\n"
    "  --offline            the services fail: no sign-in, no adverts\n"
    "  --quiet              print only the summary\n"
    "  --help\n";

int fail(const std::string& message) {
    std::cerr << "pitchburst-sim: " << message << "\n";
    return 2;
}

std::string fmt(float v) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(3) << (std::fabs(v) < 0.0005f ? 0.0f : v);
    return s.str();
}

void print_summary(pb_app::Game& game, const std::string& outcome) {
    pb_engine::Engine& e = *game.engine;
    std::cout << "scene: " << e.scene_index() << " " << e.scene_name() << "\n";
    std::cout << "time_scale: " << e.time_scale() << "\n";
    std::cout << "real_time: " << fmt(static_cast<float>(e.real_time())) << " game_time: "
              << fmt(static_cast<float>(e.game_time())) << " frames: " << e.frame_count() << "\n";
    for (const auto& o : e.objects()) {
        if (o->ui() && !o->button()) continue;  // labels and panels: their buttons tell the story
        const pb::Vec3 p = o->transform().position();
        std::cout << "object " << o->name() << " active=" << (o->active_in_hierarchy() ? 1 : 0) << " position=("
                  << fmt(p.x) << ", " << fmt(p.y) << ", " << fmt(p.z) << ")";
        if (o->camera()) std::cout << " camera=" << (o->camera()->enabled() ? "on" : "off");
        if (o->button()) std::cout << " interactable=" << (o->button()->interactable ? 1 : 0);
        if (const pb::Text* label = o->button() ? o->text_in_children() : nullptr)
            std::cout << " label=\"" << pb::escape_log_line(label->text) << "\"";
        std::cout << "\n";
    }
    for (const char* key : {"Para", "leveldone", "ads", "top_secimi"}) {
        if (game.prefs->has_key(key)) std::cout << "pref " << key << "=" << game.prefs->get_int(key) << "\n";
    }
    std::cout << "outcome: " << outcome << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<int> scene;
    std::string file, script_path;
    double dt = 1.0 / 60.0, duration = 60;
    bool until_outcome = false, quiet = false, reminders = false;
    std::vector<std::string> service_flags;
    std::vector<std::pair<std::string, int>> presets;
    pb_app::GameOptions options;

    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(a + " needs a value");
            return argv[++i];
        };
        try {
            if (a == "--help" || a == "-h") {
                std::cout << usage;
                return 0;
            } else if (a == "--scene") scene = std::stoi(value());
            else if (a == "--file") file = value();
            else if (a == "--script") script_path = value();
            else if (a == "--dt") dt = std::stod(value());
            else if (a == "--duration") duration = std::stod(value());
            else if (a == "--until-outcome") until_outcome = true;
            else if (a == "--quiet") quiet = true;
            else if (a == "--reminders") reminders = true;
            else if (a == "--offline") service_flags.push_back(a);
            else if (a == "--data-dir") options.data_dir = value();
            else if (a == "--set") {
                const std::string kv = value();
                const auto eq = kv.find('=');
                if (eq == std::string::npos || eq == 0) return fail("--set expects KEY=VALUE");
                presets.emplace_back(kv.substr(0, eq), std::stoi(kv.substr(eq + 1)));
            } else if (a == "--check-scenes") {
                std::filesystem::path dir = pb_app::scenes_dir();
                if (i + 1 < argc && argv[i + 1][0] != '-') dir = argv[++i];
                auto game = pb_app::make_game({});
                std::string error;
                const bool ok = pb_app::check_all_scenes(*game->engine, dir, &error);
                if (!ok) {
                    std::cerr << error << "\n";
                    return 1;
                }
                std::cout << game->engine->catalogue().size() << " scenes valid\n";
                return 0;
            } else return fail("unknown option " + a + "\n" + usage);
        } catch (const std::exception& ex) {
            return fail(std::string("bad value for ") + a + ": " + ex.what());
        }
    }
    if (!(dt > 0) || dt > 1) return fail("--dt must be above 0 and at most 1");
    if (quiet) pb::set_log_sink([](const std::string&) {});

    std::string error;
    if (reminders) {
        const auto dir = options.data_dir.value_or(pb_engine::default_data_dir());
        pb_services::list_reminders(dir / "services.sqlite", std::cout);
        return 0;
    }

    auto game = pb_app::make_game(options, &error);
    if (!game) return fail(error);
    for (const auto& flag : service_flags) pb_services::apply_service_flag(*game->services, flag);
    for (const auto& [k, v] : presets) game->prefs->set_int(k, v);

    const bool loaded = !file.empty() ? game->engine->load_file_now(file, &error)
                                      : game->engine->load_now(scene.value_or(pb_app::first_scene(*game->engine)), &error);
    if (!loaded) return fail(error);

    std::optional<pb_engine::ScriptPlayer> player;
    if (!script_path.empty()) {
        auto script = pb_engine::Script::parse_file(script_path, &error);
        if (!script) return fail(error);
        player.emplace(std::move(*script));
    }

    pb_engine::Engine& engine = *game->engine;
    const int start_scene = engine.scene_index();
    std::string outcome = "none (duration reached)";
    const auto frames = static_cast<std::uint64_t>(std::llround(duration / dt));
    for (std::uint64_t f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) * dt;
        if (player && !player->apply(engine, t)) {
            outcome = "script ended at " + fmt(static_cast<float>(t));
            break;
        }
        pb_app::pump_services(*game);
        // Nobody is there to close a full-screen advert: close it at once, as a player who skips it.
        if (game->services->ads().fullscreen_up()) {
            game->services->ads().close_fullscreen(true);
            pb::debug_log("sim: closed a full-screen advert");
        }
        engine.frame(static_cast<float>(dt));
        if (engine.quit_requested()) {
            outcome = "quit";
            break;
        }
        if (until_outcome && engine.time_scale() == 0) {
            outcome = "time stopped at " + fmt(static_cast<float>(engine.real_time()));
            break;
        }
        if (until_outcome && engine.scene_index() != start_scene) {
            outcome = "scene " + std::to_string(engine.scene_index()) + " loaded at " +
                      fmt(static_cast<float>(engine.real_time()));
            break;
        }
    }
    engine.shut_down();
    if (quiet) pb::reset_log_sink();
    print_summary(*game, outcome);
    return 0;
}
