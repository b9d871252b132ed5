// Where input goes before a frame: the engine itself, or a host that also records it. The pointer
// router, the input scripts and replays all deliver through this.
#pragma once

#include <string_view>

#include "platform/input.h"
#include "platform/object.h"

namespace pb_engine {

class InputSink {
public:
    virtual ~InputSink() = default;
    // Pointer press and release on a button object; false when the button ignored it.
    virtual bool press(pb::GameObject& button_object) = 0;
    virtual bool release(pb::GameObject& button_object) = 0;
    virtual void key(pb::Key key, bool down) = 0;
    virtual void set_axis(std::string_view name, float value) = 0;
    // Text typed or pasted (UTF-8), for this frame's Input::typed.
    virtual void text(std::string_view utf8) = 0;
    // The object a script names: the active one of that name, or any when include_inactive is set.
    [[nodiscard]] virtual pb::GameObject* find_any(std::string_view name, bool include_inactive) const = 0;
};

}  // namespace pb_engine
