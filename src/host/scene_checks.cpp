/*
 * Checks the scene files of a folder in two stages. The shop prefab, if there is one, is loaded
 * first to get the ball catalogue, and each loaded scene is then held to the game's own ball-list
 * rules against it. A fault in the catalogue ends the check before a scene is read.
 */
#include "host/scene_checks.h"

#include <optional>

#include "engine/scene_loader.h"
#include "game/shop/ball_lists.h"

namespace pb_host {

bool check_all_scenes(pb_engine::Engine& engine, const std::filesystem::path& dir, std::string* first_error) {
    std::optional<pb_game::BallCatalogue> catalogue;
    if (std::filesystem::exists(dir / "prefabs" / "ball_shop.json")) {
        pb_engine::SceneLoader loader(engine, dir);
        std::string error;
        // The prefab is wrapped in a one-object scene so that the ordinary loader builds it.
        const auto shop = loader.load_text(R"({"objects": [{"name": "BallShop", "prefab": "ball_shop"}]})",
                                           "prefabs/ball_shop.json", &error);
        if (shop) catalogue = pb_game::read_ball_catalogue(shop->objects);
        if (shop && !catalogue) error = "prefabs/ball_shop.json: needs exactly one shop_sistem";
        if (catalogue) {
            if (const std::string fault = pb_game::check_catalogue(*catalogue); !fault.empty())
                error = "prefabs/ball_shop.json: " + fault;
        }
        if (!error.empty()) {
            if (first_error) *first_error = error;
            return false;
        }
    }
    // Null tells the ball-list check that the folder has no catalogue.
    const pb_game::BallCatalogue* known = catalogue ? &*catalogue : nullptr;
    return pb_engine::check_scenes(engine, dir, first_error, [known](const pb_engine::LoadedScene& scene) {
        return pb_game::check_ball_lists(scene.objects, known);
    });
}

}  // namespace pb_host
