// A loaded scene kept as a pattern, to build the same scene again and again without its JSON. Each
// copy has the pattern's objects in the same order, with the same components, field values and
// button bindings, so it starts and runs exactly as a fresh load of the file would; it is a few
// times cheaper than a load, which is what runs that replay one scene many times need.
//
// The pattern itself is never adopted by a world and never runs. A scene whose fields or bindings
// refer to objects outside it (survivors of an earlier scene) cannot be a pattern.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene_loader.h"
#include "engine/world_access.h"
#include "platform/registry.h"

namespace pb_engine {

class ScenePattern : private pb::WorldAccess {
public:
    // Null, with the reason in `error`, when the scene refers to an object outside it.
    [[nodiscard]] static std::unique_ptr<ScenePattern> from(std::unique_ptr<LoadedScene> scene, std::string* error);

    [[nodiscard]] const std::string& name() const { return scene_->name; }
    [[nodiscard]] std::size_t object_count() const { return scene_->objects.size(); }

    // A fresh copy for `world`, ready for Engine::adopt_scene. Behaviours come from `registry`,
    // which must know every type the pattern holds (the one it was loaded with does).
    [[nodiscard]] std::vector<std::unique_ptr<pb::GameObject>> copy(pb::World& world,
                                                                     const pb::Registry& registry) const;

private:
    explicit ScenePattern(std::unique_ptr<LoadedScene> scene);

    std::unique_ptr<LoadedScene> scene_;
    std::map<const pb::GameObject*, std::size_t> index_;  // object -> its place in scene_->objects
    std::map<const pb::Behaviour*, std::pair<std::size_t, std::size_t>> behaviour_index_;  // object, slot
};

}  // namespace pb_engine
