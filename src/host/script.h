// Timed input scripts: what the headless runner feeds, and the replay format the game records.
//
//   pitchburst-script 1             the format's version, on the first line; a script without it is
//                                   read as version 1, and any other version is refused
//   scene 3                         where the run starts (the runner's --scene and --file win)
//   dt 0.016666666666666666         the fixed frame time of the run (the runner's --dt wins)
//   pref Para 120                   a saved value at the start of the run (repeatable)
//   time-scale 1                    the time scale the run started with
//   phase 0.0066666                 scaled seconds already gathered towards the next physics step
//   assist 1                        the run was played with the assist (hits at half cost)
//   # comment
//   <seconds> press <object>        pointer down on a button
//   <seconds> release <object>      pointer up (runs release, then click bindings)
//   <seconds> click <object>        press and release before the same frame
//   <seconds> keydown <Key>         a key goes down and stays held (Space, A..Z, Left, Right, Up, Down)
//   <seconds> keyup <Key>
//   <seconds> tap <Key>             down for one frame
//   <seconds> axis Vertical <-1..1>
//   <seconds> track <g> <x> <y> <z> where the player's object stood, g scaled seconds into the run
//                                   (a best run's ghost follows these; they change nothing)
//   <seconds> end                   stop the run here
// Times are seconds of real time since the run began and never decrease; an event applies before
// the first frame that starts at or after its time. The scene, dt and pref lines come before the
// first event. Lines are only ever added to the format, never changed, so old scripts keep loading.
//
// Every value is held to the range the command line gives the same thing (dt, scene, times up to
// the longest --duration), and a script is at most `max_lines` lines and `max_bytes` bytes: a
// recording of hours of play fits, and nothing a file says can make a run endless or unbounded.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input_sink.h"
#include "platform/input.h"
#include "platform/math.h"

namespace pb_engine {
class Engine;
}

namespace pb_host {

struct ScriptEvent {
    enum class Kind { press, release, click, key_down, key_up, tap, axis, end, track, text };
    double time = 0;
    Kind kind = Kind::end;
    std::string target;  // object name, axis name, or the text typed
    pb::Key key = pb::Key::space;
    float value = 0;
    int line = 0;
    // A track point: the scaled seconds since the run began, and where the player's object stood.
    double game_time = 0;
    pb::Vec3 position{};
};

struct Script {
    static constexpr int format_version = 1;
    static constexpr const char* version_word = "pitchburst-script";
    static constexpr double min_dt = 1e-4, max_dt = 1;  // seconds: the command line's --dt
    static constexpr double max_time = 86400;           // seconds: the longest --duration
    static constexpr int max_scene = 9999;
    static constexpr int max_lines = 500'000;
    static constexpr std::size_t max_bytes = std::size_t{32} << 20;

    std::optional<int> scene;
    std::optional<double> dt;
    std::map<std::string, std::int32_t> prefs;
    std::optional<float> time_scale;
    std::optional<double> phase;
    bool assist = false;
    std::vector<ScriptEvent> events;

    [[nodiscard]] static std::optional<Script> parse(std::istream& in, std::string* error);
    [[nodiscard]] static std::optional<Script> parse_text(std::string_view text, std::string* error);
    [[nodiscard]] static std::optional<Script> parse_file(const std::string& path, std::string* error);
    // With the version line and the header; times to the microsecond.
    [[nodiscard]] std::string to_text() const;
};

// Puts a freshly loaded engine where the script's run started: its time scale and physics phase.
void start_like(pb_engine::Engine& engine, const Script& script);

// The time to record for an event that goes into the frame starting at `frame_start`: never later
// than the frame, and later than the frame before it, once written with six decimals.
[[nodiscard]] double recorded_time(double frame_start);

// Applies a script, frame by frame, to the engine or to a host in front of it.
class ScriptPlayer {
public:
    explicit ScriptPlayer(Script script) : script_(std::move(script)) {}
    // Applies everything due at time t (call before the frame that starts at t). Returns false once
    // an end event has been reached.
    bool apply(pb_engine::InputSink& engine, double t);
    [[nodiscard]] const Script& script() const { return script_; }
    [[nodiscard]] bool finished() const { return next_ >= script_.events.size(); }

private:
    Script script_;
    std::size_t next_ = 0;
    std::vector<pb::Key> tapped_;
};

}  // namespace pb_host
