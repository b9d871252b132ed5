/*
 * Turns a scene document into a LoadedScene. The three load functions differ only in where the
 * JSON comes from; each hands build_scene() a document it may take apart. There the whole object
 * tree is built first, and only then are behaviour fields set, buttons bound and camera sights
 * resolved, because these may name any object of the scene. Until the end the objects belong to
 * the local Build, so a failure at any step drops them and gives null.
 */
#include "engine/scene_loader.h"

#include <optional>

#include "base/escape.h"
#include "base/json_file.h"
#include "engine/engine.h"
#include "engine/scene_parts.h"
#include "platform/log.h"

namespace pb_engine {
namespace {

using namespace scene_parts;

std::unique_ptr<LoadedScene> build_scene(Engine& engine, Prefabs& prefabs, json&& doc, const std::string& label,
                                         std::string* error) {
    Build build;
    auto scene = std::make_unique<LoadedScene>();
    try {
        Reader top(doc, "top level");
        scene->name = top.string("name", label);
        const json* objects = top.get("objects");
        if (!objects || !objects->is_array()) fail("top level", "\"objects\" must be an array");
        top.finish();
        Prefabs::Expansion x;
        for (std::size_t i = 0; i < objects->size(); ++i) {
            // The document is ours: each top-level object moves out of it, is expanded in place and
            // then stays alive for the fields that point into it.
            build.documents.push_back(std::make_unique<json>(std::move(doc["objects"][i])));
            prefabs.expand(*build.documents.back(), "objects[" + std::to_string(i) + "]", x);
            build_object(*build.documents.back(), "objects[" + std::to_string(i) + "]", nullptr, engine, build);
        }
        // A field in objects[0] can name something in objects[5], which is why this waits for the
        // loop above to end. A behaviour without "fields" keeps the values it was created with.
        for (const PendingBehaviour& p : build.behaviours) {
            if (!p.fields) continue;
            for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
                const pb::FieldInfo* f = p.type->field(it.key());
                if (!f) fail(p.where, "unknown field " + quoted(it.key()));
                pb::FieldValue value = convert(*f, it.value(), {build, engine, p.where, p.owner});
                // The behaviour gets the value before it is moved into the wiring; the other way
                // round it would be given a moved-from value.
                f->set(p.behaviour, value);
                scene->wiring.fields.push_back({p.behaviour, f, std::move(value)});
            }
        }
        for (const PendingBinding& b : build.bindings) bind(b, build, engine, scene->wiring);
        for (const PendingSight& s : build.sights) s.camera->sight = resolve(build, engine, s.name, {"sight", s.where, s.owner});
    } catch (const LoadError& e) {
        if (error) *error = label + ": " + pb_base::escape_line(e.where + ": " + e.message);
        return nullptr;
    } catch (const std::exception& e) {
        // Every case has its own message above; this keeps a missed one an error, not a crash, and
        // the library's words out of the player's line. The log keeps them for whoever fixes it
        // (the fuzzer fails on that line).
        pb::debug_log("Scene loader: " + label + " could not be read: " + e.what());
        if (error) *error = label + ": a value the game cannot read, at a place it cannot name";
        return nullptr;
    }
    // The unique_ptrs change owner but the objects stay at their addresses, so the pointers in the
    // wiring remain valid.
    scene->objects = std::move(build.objects);
    return scene;
}

}  // namespace

SceneLoader::SceneLoader(Engine& engine, std::filesystem::path scene_dir)
    : engine_(engine), prefabs_(std::make_unique<Prefabs>(std::move(scene_dir))) {}

// Defined here because the header only declares Prefabs, and destroying a unique_ptr needs the
// complete type.
SceneLoader::~SceneLoader() = default;

std::unique_ptr<LoadedScene> SceneLoader::load(const std::filesystem::path& file, std::string* error) {
    // Errors carry the bare file name, not the path to it, and the name is escaped once here for
    // all of them.
    const std::string label = pb_base::escape_line(file.filename().string());
    std::string why;
    std::optional<json> doc = pb_base::read_json_file(file, pb_base::JsonLimits{}, &why);
    if (!doc) {
        if (error) *error = label + ": " + pb_base::escape_line(why);
        return nullptr;
    }
    return build_scene(engine_, *prefabs_, std::move(*doc), label, error);
}

std::unique_ptr<LoadedScene> SceneLoader::load_text(std::string_view text, const std::string& label,
                                                    std::string* error) {
    std::string why;
    std::optional<json> doc = pb_base::parse_json(text, pb_base::JsonLimits{}, &why);
    if (!doc) {
        if (error) *error = label + ": " + pb_base::escape_line(why);
        return nullptr;
    }
    return build_scene(engine_, *prefabs_, std::move(*doc), label, error);
}

// build_scene() moves the objects out of its document, so it gets a copy and the caller's stays
// whole.
std::unique_ptr<LoadedScene> SceneLoader::load_json(const json& doc, const std::string& label, std::string* error) {
    return build_scene(engine_, *prefabs_, json(doc), label, error);
}

}  // namespace pb_engine
