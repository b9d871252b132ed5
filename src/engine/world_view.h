// What a front end reads of the world to draw it: the objects in scene order and where to draw each.
// Transient: the objects may change at every frame, so hold no reference across frames.
#pragma once

#include <memory>
#include <vector>

#include "platform/object.h"

namespace pb_engine {

class WorldView {
public:
    virtual ~WorldView() = default;
    [[nodiscard]] virtual const std::vector<std::unique_ptr<pb::GameObject>>& objects() const = 0;
    // Between the object's poses of the last two physics steps, by how far the scaled clock has run
    // into the next step, so a 60 Hz screen shows 50 Hz physics smoothly.
    [[nodiscard]] virtual pb::Vec3 drawn_position(const pb::GameObject& object) const = 0;
};

}  // namespace pb_engine
