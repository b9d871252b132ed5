#include <optional>

#include "base/json_file.h"
#include "engine/scene_loader.h"
#include "engine/scene_parts.h"

namespace pb_engine::scene_parts {
namespace {

// Merges a patch onto a base object (the rules are in scene_loader.h). The patch is used up.
void merge(json& base, json&& patch) {
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        const std::string& key = it.key();
        json& value = it.value();
        if (key == "$path" || key == "$instance") continue;
        // Only names and types that are strings match; anything else is added and refused when built.
        if (key == "components" && value.is_array() && base.contains(key) && base[key].is_array()) {
            for (json& c : value) {
                json* match = nullptr;
                const auto type = string_member(c, "type");
                for (json& b : base[key])
                    if (type && string_member(b, "type") == type) match = &b;
                if (match) merge(*match, std::move(c));
                else base[key].push_back(std::move(c));
            }
        } else if (key == "children" && value.is_array() && base.contains(key) && base[key].is_array()) {
            for (json& c : value) {
                json* match = nullptr;
                const auto name = string_member(c, "name");
                for (json& b : base[key])
                    if (name && string_member(b, "name") == name) match = &b;
                if (match) merge(*match, std::move(c));
                else base[key].push_back(std::move(c));
            }
        } else if (value.is_object() && base.contains(key) && base[key].is_object()) {
            merge(base[key], std::move(value));
        } else {
            base[key] = std::move(value);
        }
    }
}

// Gives each use of a prefab its own object names: "@" in a string of the prefab stands for the name
// of the use, so that a section placed twice has no shared names and its references stay inside.
void name_the_use(json& node, const std::string& use) {
    if (node.is_string()) {
        std::string s = node.get<std::string>();
        if (s.find('@') == std::string::npos) return;
        for (auto at = s.find('@'); at != std::string::npos; at = s.find('@', at + use.size())) s.replace(at, 1, use);
        node = s;
    } else if (node.is_array() || node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it)
            if (!node.is_object() || it.key() != "$path") name_the_use(*it, use);
    }
}

// Marks a node that no expansion visits, and its children, with where they stand in the file; one
// that is no object is refused here, where its place is still known.
void mark(json& node, const std::string& path) {
    if (!node.is_object()) fail(path, std::string("expected an object, found ") + type_name_of(node));
    if (!node.contains("$path")) node["$path"] = path;
    const auto kids = node.find("children");
    if (kids == node.end() || !kids->is_array()) return;
    for (std::size_t i = 0; i < kids->size(); ++i) mark((*kids)[i], path + ".children[" + std::to_string(i) + "]");
}

json* find_descendant(json& node, const std::string& name) {
    if (!node.contains("children") || !node["children"].is_array()) return nullptr;
    for (json& c : node["children"]) {
        if (!c.is_object()) continue;
        if (string_member(c, "name") == name) return &c;
        if (json* d = find_descendant(c, name)) return d;
    }
    return nullptr;
}

std::string chain_text(const std::vector<std::string>& chain, const std::string& last) {
    std::string out;
    for (const std::string& name : chain) out += quoted(name) + " -> ";
    return out + quoted(last);
}

}  // namespace

const json& Prefabs::prefab(const std::string& name, const std::string& path) {
    auto it = files_.find(name);
    if (it != files_.end()) return it->second;
    if (name.empty() || name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
        fail(path, "prefab name " + quoted(name) + " may hold only a-z, 0-9 and _");
    const auto file = scene_dir_ / "prefabs" / (name + ".json");
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) fail(path, "no prefab " + quoted(name) + " (looked for prefabs/" + name + ".json)");
    std::string why;
    std::optional<json> doc = pb_base::read_json_file(file, pb_base::JsonLimits{}, &why);
    if (!doc) fail(path, "prefab " + quoted(name) + ": prefabs/" + name + ".json: " + why);
    if (!doc->is_object()) fail(path, "prefab " + quoted(name) + " is not a JSON object");
    return files_.emplace(name, std::move(*doc)).first->second;
}

// Works in place: each node of the file is visited once and a prefab is copied once per use, so
// the cost follows the size of the expanded scene, which `SceneLoader::max_objects` bounds.
void Prefabs::expand(json& node, const std::string& path, Expansion& x) {
    if (!node.is_object()) fail(path, std::string("expected an object, found ") + type_name_of(node));
    if (x.depth >= SceneLoader::max_object_depth)
        fail(path, "objects nest more than " + std::to_string(SceneLoader::max_object_depth) + " deep");
    if (++x.objects > SceneLoader::max_objects)
        fail(path, "the scene expands to more than " + std::to_string(SceneLoader::max_objects) + " objects");
    ++x.depth;
    auto expand_children = [&](json& owner, const std::string& at) {
        const auto kids = owner.find("children");
        if (kids == owner.end()) return;
        if (!kids->is_array()) fail(at, std::string("\"children\" expects an array, found ") + type_name_of(*kids));
        for (std::size_t i = 0; i < kids->size(); ++i) expand((*kids)[i], at + ".children[" + std::to_string(i) + "]", x);
    };
    const auto use = node.find("prefab");
    if (use == node.end()) {
        node["$path"] = path;
        expand_children(node, path);
        --x.depth;
        return;
    }
    if (!use->is_string()) fail(path, "\"prefab\" expects a prefab name");
    const std::string name = use->get<std::string>();
    for (const std::string& outer : x.prefabs)
        if (outer == name) fail(path, "prefab " + quoted(name) + " uses itself: " + chain_text(x.prefabs, name));
    if (x.prefabs.size() >= SceneLoader::max_prefab_depth)
        fail(path, "prefabs nest more than " + std::to_string(SceneLoader::max_prefab_depth) +
                       " deep: " + chain_text(x.prefabs, name));
    json out = prefab(name, path);
    x.prefabs.push_back(name);
    --x.depth;  // the prefab's root stands in for this node
    --x.objects;
    expand(out, path + " (prefab " + quoted(name) + ")", x);
    ++x.depth;
    x.prefabs.pop_back();

    json overrides;
    if (const auto ov = node.find("overrides"); ov != node.end()) overrides = std::move(*ov);
    node.erase("prefab");
    node.erase("overrides");
    expand_children(node, path);
    merge(out, std::move(node));
    if (!overrides.is_null()) {
        if (!overrides.is_object()) fail(path, "\"overrides\" expects an object of object names");
        for (auto it = overrides.begin(); it != overrides.end(); ++it) {
            json* target = find_descendant(out, it.key());
            if (!target) fail(path + ".overrides", "prefab " + quoted(name) + " has no object " + quoted(it.key()));
            const std::string at = path + ".overrides." + it.key();
            if (!it.value().is_object()) fail(at, "expected an object");
            // Children an override adds are named by where they stand in the file. (They are not
            // expanded: a prefab use among them is left out as it always was, and the shipped
            // courses' runs end where they did.)
            if (const auto kids = it.value().find("children"); kids != it.value().end() && kids->is_array())
                for (std::size_t i = 0; i < kids->size(); ++i) mark((*kids)[i], at + ".children[" + std::to_string(i) + "]");
            merge(*target, std::move(it.value()));
        }
    }
    if (out.contains("name") && out["name"].is_string()) {
        const std::string use_name = out["name"].get<std::string>();
        name_the_use(out, use_name);
        out["name"] = use_name;  // a use named "@Inner" inside another prefab keeps its "@" for the outer use
    }
    out["$path"] = path;
    out["$instance"] = true;
    node = std::move(out);
    --x.depth;
}

}  // namespace pb_engine::scene_parts
