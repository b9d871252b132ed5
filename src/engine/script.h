// Timed input scripts: what the headless runner feeds, and the replay format the game records.
//
//   # comment
//   <seconds> press <object>        pointer down on a button
//   <seconds> release <object>      pointer up (runs release, then click bindings)
//   <seconds> click <object>        press and release before the same frame
//   <seconds> keydown <Key>         a key goes down and stays held (Space, A..Z, Left, Right, Up, Down)
//   <seconds> keyup <Key>
//   <seconds> tap <Key>             down for one frame
//   <seconds> axis Vertical <-1..1>
//   <seconds> end                   stop the run here
// Times are seconds of real time since the run began and never decrease; an event applies before
// the first frame that starts at or after its time.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "platform/input.h"

namespace pb_engine {

class Engine;

struct ScriptEvent {
    enum class Kind { press, release, click, key_down, key_up, tap, axis, end };
    double time = 0;
    Kind kind = Kind::end;
    std::string target;  // object name, or axis name
    pb::Key key = pb::Key::space;
    float value = 0;
    int line = 0;
};

struct Script {
    std::vector<ScriptEvent> events;

    [[nodiscard]] static std::optional<Script> parse(std::istream& in, std::string* error);
    [[nodiscard]] static std::optional<Script> parse_file(const std::string& path, std::string* error);
    [[nodiscard]] std::string to_text() const;
};

// Applies a script to an engine, frame by frame.
class ScriptPlayer {
public:
    explicit ScriptPlayer(Script script) : script_(std::move(script)) {}
    // Applies everything due at time t (call before the frame that starts at t). Returns false once
    // an end event has been reached.
    bool apply(Engine& engine, double t);
    [[nodiscard]] bool finished() const { return next_ >= script_.events.size(); }

private:
    Script script_;
    std::size_t next_ = 0;
    std::vector<pb::Key> tapped_;
};

}  // namespace pb_engine
