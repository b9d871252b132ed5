// The scene loader's parts and what they hand each other; private to engine/ (the contract is in
// scene_loader.h). A scene goes through them in this order:
//
//   scene_reader.cpp      one JSON object read key by key; numbers range-checked; unknown keys refused
//   scene_prefabs.cpp     prefab files, and every use of one expanded in place
//   scene_objects.cpp     objects and their built-in components from the expanded tree; behaviour
//                         fields and button bindings are noted for later, when every object exists
//   scene_fields.cpp      behaviour field values converted to their members' kinds
//   scene_references.cpp  names to objects (scoped by prefab use) and button bindings to actions
//   scene_loader.cpp      the order above, and the one line an error becomes
//   check_scenes.cpp      every scene of a folder
//
// A part stops at the first error by throwing LoadError with the JSON path it was at.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/scene_loader.h"
#include "platform/object.h"
#include "platform/registry.h"

namespace pb_engine {

class Engine;

namespace scene_parts {

using nlohmann::json;

// ---- errors and numbers (scene_reader.cpp) -------------------------------------------------------

struct LoadError {
    std::string where;
    std::string message;
};

[[noreturn]] void fail(const std::string& where, const std::string& message);
[[nodiscard]] std::string quoted(const std::string& s);
// "a string", "an array", ... as an error names what it found.
[[nodiscard]] const char* type_name_of(const json& j);
// The same, saying of an array how long it is or which element is no number ("an array of 2
// numbers", "an array whose [1] is a string").
[[nodiscard]] std::string described(const json& j);
// A member that is a string, or nothing: a name or type of another kind matches nothing.
[[nodiscard]] std::optional<std::string> string_member(const json& object, const char* key);

// Every number reaches a float or an int only through these, so a huge value is an error with a
// path rather than a conversion with undefined behaviour.
[[nodiscard]] float to_float(const json& v, const std::string& where, const std::string& key);
[[nodiscard]] int to_int(const json& v, const std::string& where, const std::string& key, int min, int max);

// Reads the keys of one JSON object, and at the end reports any key nobody asked for. Holds a
// reference to the object: it lives no longer than the document.
class Reader {
public:
    Reader(const json& j, std::string where);
    [[nodiscard]] const std::string& where() const { return where_; }
    // Marks the key as known whether or not it is there.
    const json* get(const std::string& key);
    bool boolean(const std::string& key, bool fallback);
    float number(const std::string& key, float fallback);
    int whole(const std::string& key, int fallback, int min, int max);
    std::string string(const std::string& key, const std::string& fallback);
    pb::Vec3 vec3(const std::string& key, pb::Vec3 fallback);
    std::pair<float, float> pair(const std::string& key, std::pair<float, float> fallback);
    pb::Color color(const std::string& key, pb::Color fallback);
    pb::Vec3 to_vec3(const json& v, const std::string& key);
    pb::Color to_color(const json& v, const std::string& key);
    template <class E>
    E choice(const std::string& key, E fallback, std::initializer_list<std::pair<const char*, E>> options) {
        const json* v = get(key);
        if (!v) return fallback;
        if (v->is_string())
            for (const auto& [n, e] : options)
                if (v->get<std::string>() == n) return e;
        std::string names;
        for (const auto& [n, e] : options) names += (names.empty() ? "" : ", ") + quoted(n);
        wrong(key, "one of " + names, *v);
    }
    void finish() const;
    [[noreturn]] void wrong(const std::string& key, const std::string& expected, const json& found) const;

private:
    const json& j_;
    std::string where_;
    std::vector<const json*> used_;  // the values asked for: a handful per object, so a list
};

// ---- prefabs (scene_prefabs.cpp) ----------------------------------------------------------------

// The prefab files of a scene folder, each read once and kept for the life of the loader.
class Prefabs {
public:
    explicit Prefabs(std::filesystem::path scene_dir) : scene_dir_(std::move(scene_dir)) {}

    // What one scene's expansion has spent of the bounds in SceneLoader.
    struct Expansion {
        int depth = 0;
        int objects = 0;
        std::vector<std::string> prefabs;  // the uses being expanded, outermost first
    };
    // Replaces every prefab use in the tree of `node` by its expansion, and marks each object with
    // its JSON path ("$path") and each use's root with "$instance".
    void expand(json& node, const std::string& path, Expansion& x);

private:
    const json& prefab(const std::string& name, const std::string& path);

    std::filesystem::path scene_dir_;
    std::map<std::string, json> files_;
};

// ---- objects (scene_objects.cpp) ----------------------------------------------------------------

// A behaviour whose fields wait for every object of the scene to exist.
struct PendingBehaviour {
    pb::Behaviour* behaviour;
    const pb::GameObject* owner;
    const pb::BehaviourType* type;
    const json* fields;
    std::string where;
};
// A button binding "object.component.action" that waits the same way.
struct PendingBinding {
    std::vector<std::function<void()>>* list;
    const pb::GameObject* owner;
    std::string binding;
    std::string where;
};

// An object a camera keeps in sight, named in the scene.
struct PendingSight {
    pb::Camera* camera;
    const pb::GameObject* owner;
    std::string name;
    std::string where;
};

// One scene while it is built.
struct Build {
    std::vector<std::unique_ptr<json>> documents;  // the expanded trees that pending fields point into
    std::vector<std::unique_ptr<pb::GameObject>> objects;
    std::unordered_map<std::string, std::vector<pb::GameObject*>> by_name;
    std::vector<PendingBehaviour> behaviours;
    std::vector<PendingBinding> bindings;
    std::vector<PendingSight> sights;
    std::set<const pb::GameObject*> instance_roots;  // the root object of every prefab use
};

// Builds the object of an expanded node and its children, parents before children. `path` is where
// the node stands, for a node the expansion left without its mark.
void build_object(const json& node, const std::string& path, pb::GameObject* parent, Engine& engine, Build& build);

// ---- references (scene_references.cpp) ----------------------------------------------------------

// Who refers to a name: what the error calls the reference, where it stands, and the object it
// belongs to, whose prefab use decides between objects that share the name.
struct Referrer {
    const std::string& what;  // field "other", binding "A.Target.press"
    const std::string& where;
    const pb::GameObject* from;
};

// The object of that name among those built, else among the survivors of the scene before.
[[nodiscard]] pb::GameObject* resolve(const Build& build, const Engine& engine, const std::string& name,
                                      const Referrer& by);
// Adds the bound action to its button's list, and notes it in `wiring`.
void bind(const PendingBinding& p, const Build& build, const Engine& engine, SceneWiring& wiring);

// ---- fields (scene_fields.cpp) ------------------------------------------------------------------

// Where a field value is read: the scene so far, the component's path, the object it is on.
struct FieldSite {
    const Build& build;
    const Engine& engine;
    const std::string& where;
    const pb::GameObject* owner;
};

[[nodiscard]] pb::FieldValue convert(const pb::FieldInfo& f, const json& v, const FieldSite& at);

}  // namespace scene_parts
}  // namespace pb_engine
