// Scene files: JSON, one per build index, with shared prefabs in prefabs/.
//
// A scene is read, expanded, built and checked completely before it replaces the current one: an
// unknown component, field, action or key, a value of the wrong type, a reference to a missing
// object or to a name that several objects share. Errors name the file and the JSON path:
//   22_season1_level_1.json: objects[12].components[0]: unknown field "jumpforse"
//
// Prefabs. {"prefab": "goal_area", ...} takes the object tree of prefabs/goal_area.json and merges the
// other keys of the use onto its root; "overrides": {"Keeper": {...}} merges onto the descendant of
// that name. Merging replaces values, merges nested objects key by key, matches "components" by
// type (fields merge) and "children" by name; anything unmatched is appended. Then every "@" in a
// string of the expanded use becomes the use's name ("@Bar" in a use named "Sweep1" is "Sweep1Bar"),
// so one section can be placed many times and still refer to its own parts.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/object.h"

namespace pb_engine {

class Engine;

struct LoadedScene {
    std::string name;
    std::vector<std::unique_ptr<pb::GameObject>> objects;  // parents before their children
};

class SceneLoader {
public:
    SceneLoader(Engine& engine, std::filesystem::path scene_dir);

    [[nodiscard]] std::unique_ptr<LoadedScene> load(const std::filesystem::path& file, std::string* error);
    [[nodiscard]] std::unique_ptr<LoadedScene> load_json(const nlohmann::json& doc, const std::string& label,
                                                         std::string* error);

private:
    struct Failure {
        std::string message;
    };
    nlohmann::json expand(const nlohmann::json& node, const std::string& path, int depth);
    const nlohmann::json& prefab(const std::string& name, const std::string& path);

    Engine& engine_;
    std::filesystem::path scene_dir_;
    std::map<std::string, nlohmann::json> prefabs_;
};

// Checks every scene of the folder; prints one line per scene. Returns false at the first error.
bool check_scenes(Engine& engine, const std::filesystem::path& dir, std::string* first_error);

}  // namespace pb_engine
