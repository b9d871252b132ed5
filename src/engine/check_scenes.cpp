/*
 * Tries out the scene files of a folder in ascending build-index order and stops at the first that
 * fails to load or that the caller's own check rejects.
 */
#include "engine/engine.h"
#include "engine/scene_loader.h"

namespace pb_engine {

bool check_scenes(Engine& engine, const std::filesystem::path& dir, std::string* first_error, const SceneCheck& check) {
    engine.set_scene_dir(dir);
    if (engine.catalogue().empty()) {
        if (first_error) *first_error = dir.string() + ": no scene files";
        return false;
    }
    SceneLoader loader(engine, dir);
    for (const auto& [index, file] : engine.catalogue()) {
        std::string err;
        const auto scene = loader.load(file, &err);
        // An empty check function is skipped, so loading is then the whole test.
        if (scene && check) {
            const std::string problem = check(*scene);
            if (!problem.empty()) err = file.filename().string() + ": " + problem;
        }
        if (!scene || !err.empty()) {
            if (first_error) *first_error = err;
            return false;
        }
    }
    return true;
}

}  // namespace pb_engine
