// Scene files: JSON, one per build index, with shared prefabs in prefabs/.
//
// A scene is read, expanded, built and checked completely before it replaces the current one: an
// unknown component, field, action or key, a value of the wrong type, a reference to a missing
// object or to a name that several objects share. Errors name the file and the JSON path:
//   22_season1_level_1.json: objects[12].components[0]: unknown field "jumpforse"
//
// Files are refused before anything is built when they are not regular files, are nested more than
// 64 arrays and objects deep, hold a number beyond a double, or expand to more objects, object
// depth or prefab depth than the bounds below; numbers are range-checked before any conversion.
//
// Prefabs. {"prefab": "goal_area", ...} takes the object tree of prefabs/goal_area.json and merges the
// other keys of the use onto its root; "overrides": {"Keeper": {...}} merges onto the descendant of
// that name. Merging replaces values, merges nested objects key by key, matches "components" by
// type (fields merge) and "children" by name; anything unmatched is appended. Then every "@" in a
// string of the expanded use becomes the use's name ("@Bar" in a use named "Sweep1" is "Sweep1Bar"),
// so one section can be placed many times and still refer to its own parts.
// A name that several objects share is looked up inside the prefab use around the referring object
// first, so a prefab placed twice refers to its own objects without "@" names.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "platform/object.h"
#include "platform/registry.h"

namespace pb_engine {

class Engine;
namespace scene_parts {
class Prefabs;
}

// How the loader wired the objects it built: every field it set and every button binding it made,
// in the order it made them. A copy of the scene (engine/scene_copy.h) is wired from this.
struct SceneWiring {
    struct FieldSet {
        pb::Behaviour* behaviour;
        const pb::FieldInfo* field;
        pb::FieldValue value;
    };
    enum class ButtonList { press, release, click };
    struct Binding {
        pb::GameObject* button;
        ButtonList list;
        pb::Behaviour* target;
        const pb::ActionInfo* action;
    };
    std::vector<FieldSet> fields;
    std::vector<Binding> bindings;
};

struct LoadedScene {
    std::string name;
    std::vector<std::unique_ptr<pb::GameObject>> objects;  // parents before their children
    SceneWiring wiring;  // points into `objects`
};

// Builds scenes for one engine, which resolves behaviour types and the survivors of the scene before.
// Prefab files are read from `scene_dir`/prefabs once per loader and kept while it lives.
// A load gives a scene to adopt, or nothing and one line of error; the engine is left as it was.
class SceneLoader {
public:
    SceneLoader(Engine& engine, std::filesystem::path scene_dir);
    ~SceneLoader();
    SceneLoader(const SceneLoader&) = delete;
    SceneLoader& operator=(const SceneLoader&) = delete;

    // The error begins with the file's name.
    [[nodiscard]] std::unique_ptr<LoadedScene> load(const std::filesystem::path& file, std::string* error);
    // The text of a scene file, read under the same limits; the error begins with `label`.
    [[nodiscard]] std::unique_ptr<LoadedScene> load_text(std::string_view text, const std::string& label,
                                                         std::string* error);
    // A scene already parsed (a generated course); the error begins with `label`.
    [[nodiscard]] std::unique_ptr<LoadedScene> load_json(const nlohmann::json& doc, const std::string& label,
                                                         std::string* error);

    // Bounds that keep a hostile file from costing more than a scene can use.
    static constexpr int max_object_depth = 64;     // children within children
    static constexpr std::size_t max_prefab_depth = 8;  // prefabs using prefabs
    static constexpr int max_objects = 20000;       // after every prefab is expanded

private:
    Engine& engine_;
    std::unique_ptr<scene_parts::Prefabs> prefabs_;
};

// A check of the game's own on a scene that loaded: empty when it passes, else what is wrong.
using SceneCheck = std::function<std::string(const LoadedScene& scene)>;

// Checks every scene of the folder, and each with `check` when given. Returns false at the first error.
bool check_scenes(Engine& engine, const std::filesystem::path& dir, std::string* first_error,
                  const SceneCheck& check = {});

}  // namespace pb_engine
