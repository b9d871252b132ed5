#include "host/script.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "engine/engine.h"
#include "base/numbers.h"
#include "platform/log.h"

namespace pb_host {

std::optional<Script> Script::parse(std::istream& in, std::string* error) {
    Script script;
    std::string text;
    int line_no = 0;
    double last = 0;
    auto bad = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(line_no) + ": " + why;
        return std::nullopt;
    };
    bool first = true;
    while (std::getline(in, text)) {
        ++line_no;
        if (auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        std::istringstream ls(text);
        std::string time_text, command;
        if (!(ls >> time_text)) continue;
        const bool was_first = first;
        first = false;
        if (time_text == Script::version_word) {
            if (!was_first) return bad(std::string("the ") + Script::version_word + " line must come first");
            std::string v;
            ls >> v;
            const auto version = pb_base::parse_integer(v);
            if (!version) return bad("bad format version \"" + v + "\"");
            if (*version != Script::format_version)
                return bad("script format version " + v + " is " + (*version < Script::format_version ? "older" : "newer") +
                           " than this game reads (" + std::to_string(Script::format_version) +
                           "); record the run again with this game");
            if (std::string extra; ls >> extra) return bad("unexpected \"" + extra + "\" after the version");
            continue;
        }
        if (time_text == "scene" || time_text == "dt" || time_text == "pref" || time_text == "time-scale" ||
            time_text == "phase") {
            if (!script.events.empty()) return bad(time_text + " belongs before the first event");
            std::string a, b, extra;
            ls >> a >> b;
            if (ls >> extra) return bad("unexpected \"" + extra + "\" after " + time_text);
            if (time_text == "scene") {
                const auto index = pb_base::parse_integer(a);
                if (!index || *index < 0 || *index > 9999 || !b.empty()) return bad("scene needs a build index");
                script.scene = static_cast<int>(*index);
            } else if (time_text == "time-scale") {
                const auto scale = pb_base::parse_decimal(a);
                if (!scale || *scale < 0 || *scale > 100 || !b.empty()) return bad("time-scale needs a value from 0 to 100");
                script.time_scale = static_cast<float>(*scale);
            } else if (time_text == "phase") {
                const auto phase = pb_base::parse_decimal(a);
                if (!phase || *phase <= -0.02 || *phase >= 0.02 || !b.empty())
                    return bad("phase needs seconds within one physics step");
                script.phase = *phase;
            } else if (time_text == "dt") {
                const auto dt = pb_base::parse_decimal(a);
                if (!dt || !(*dt > 0) || *dt > 1 || !b.empty()) return bad("dt needs a frame time above 0 and at most 1");
                script.dt = *dt;
            } else {
                const auto value = pb_base::parse_integer(b);
                if (a.empty() || !value || *value < INT32_MIN || *value > INT32_MAX)
                    return bad("pref needs a key and a whole 32-bit value");
                script.prefs[a] = static_cast<std::int32_t>(*value);
            }
            continue;
        }
        ScriptEvent e;
        e.line = line_no;
        const auto time = pb_base::parse_decimal(time_text);
        if (!time || *time < 0) return bad("bad time \"" + time_text + "\"");
        e.time = *time;
        if (e.time < last) return bad("time goes backwards");
        last = e.time;
        if (!(ls >> command)) return bad("missing command");
        if (command == "press" || command == "release" || command == "click") {
            e.kind = command == "press" ? ScriptEvent::Kind::press
                     : command == "release" ? ScriptEvent::Kind::release : ScriptEvent::Kind::click;
            std::getline(ls >> std::ws, e.target);
            while (!e.target.empty() && std::isspace(static_cast<unsigned char>(e.target.back()))) e.target.pop_back();
            if (e.target.empty()) return bad(command + " needs an object name");
        } else if (command == "keydown" || command == "keyup" || command == "tap") {
            e.kind = command == "keydown" ? ScriptEvent::Kind::key_down
                     : command == "keyup" ? ScriptEvent::Kind::key_up : ScriptEvent::Kind::tap;
            std::string name;
            ls >> name;
            auto key = pb::key_from_name(name);
            if (!key) return bad("unknown key \"" + name + "\"");
            e.key = *key;
        } else if (command == "axis") {
            e.kind = ScriptEvent::Kind::axis;
            std::string value_text;
            const auto value = ls >> e.target >> value_text ? pb_base::parse_decimal(value_text) : std::nullopt;
            if (!value || *value < -1 || *value > 1) return bad("axis needs a name and a value from -1 to 1");
            if (e.target != "Vertical") return bad("unknown axis \"" + e.target + "\"");
            e.value = static_cast<float>(*value);
        } else if (command == "end") {
            e.kind = ScriptEvent::Kind::end;
        } else {
            return bad("unknown command \"" + command + "\"");
        }
        // Object names run to the end of the line; every other event is complete by now.
        if (std::string extra; ls >> extra) {
            std::ostringstream event;
            event << command;
            if (e.kind == ScriptEvent::Kind::axis) event << ' ' << e.target << ' ' << e.value;
            else if (e.kind != ScriptEvent::Kind::end) event << ' ' << pb::key_name(e.key);
            return bad("unexpected \"" + extra + "\" after " + event.str());
        }
        script.events.push_back(std::move(e));
    }
    return script;
}

std::optional<Script> Script::parse_file(const std::string& path, std::string* error) {
    // A directory opens as a stream that reads nothing: an empty script, not an error, otherwise.
    if (std::error_code ec; !std::filesystem::is_regular_file(path, ec)) {
        if (error) *error = path + ": not a regular file";
        return std::nullopt;
    }
    std::ifstream in(path);
    if (!in) {
        if (error) *error = path + ": cannot be read";
        return std::nullopt;
    }
    std::string err;
    auto s = parse(in, &err);
    if (!s && error) *error = path + ": " + err;
    return s;
}

double recorded_time(double frame_start) {
    // Below the player's 1e-9 tolerance, so a start that is a hair under a whole microsecond stays
    // in its frame.
    return std::floor(frame_start * 1e6 + 1e-4) / 1e6;
}

namespace {

// Six decimals, trailing zeros dropped down to three.
std::string time_text(double t) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(6) << t;
    std::string out = s.str();
    const auto dot = out.find('.');
    while (out.size() > dot + 4 && out.back() == '0') out.pop_back();
    return out;
}

}  // namespace

std::string Script::to_text() const {
    std::ostringstream out;
    out << version_word << ' ' << format_version << '\n';
    if (scene) out << "scene " << *scene << '\n';
    if (dt) out << "dt " << pb_base::shortest_text(*dt) << '\n';
    for (const auto& [key, value] : prefs) out << "pref " << key << ' ' << value << '\n';
    if (time_scale) out << "time-scale " << pb_base::shortest_text(*time_scale) << '\n';
    if (phase) out << "phase " << pb_base::shortest_text(*phase) << '\n';
    for (const ScriptEvent& e : events) {
        out << time_text(e.time) << ' ';
        switch (e.kind) {
            case ScriptEvent::Kind::press: out << "press " << e.target; break;
            case ScriptEvent::Kind::release: out << "release " << e.target; break;
            case ScriptEvent::Kind::click: out << "click " << e.target; break;
            case ScriptEvent::Kind::key_down: out << "keydown " << pb::key_name(e.key); break;
            case ScriptEvent::Kind::key_up: out << "keyup " << pb::key_name(e.key); break;
            case ScriptEvent::Kind::tap: out << "tap " << pb::key_name(e.key); break;
            case ScriptEvent::Kind::axis: out << "axis " << e.target << ' ' << pb_base::shortest_text(e.value); break;
            case ScriptEvent::Kind::end: out << "end"; break;
        }
        out << '\n';
    }
    return out.str();
}

void start_like(pb_engine::Engine& engine, const Script& script) {
    if (script.time_scale) engine.set_time_scale(*script.time_scale);
    if (script.phase) engine.set_physics_phase(*script.phase);
}

bool ScriptPlayer::apply(pb_engine::InputSink& engine, double t) {
    for (pb::Key k : tapped_) engine.key(k, false);
    tapped_.clear();
    while (next_ < script_.events.size() && script_.events[next_].time <= t + 1e-9) {
        const ScriptEvent& e = script_.events[next_++];
        auto target = [&]() -> pb::GameObject* {
            pb::GameObject* o = engine.find_any(e.target, true);
            if (!o) pb::debug_log("script line " + std::to_string(e.line) + ": no object \"" + e.target + "\"");
            return o;
        };
        switch (e.kind) {
            case ScriptEvent::Kind::press:
                if (auto* o = target()) engine.press(*o);
                break;
            case ScriptEvent::Kind::release:
                if (auto* o = target()) engine.release(*o);
                break;
            case ScriptEvent::Kind::click:
                if (auto* o = target()) {
                    engine.press(*o);
                    engine.release(*o);
                }
                break;
            case ScriptEvent::Kind::key_down: engine.key(e.key, true); break;
            case ScriptEvent::Kind::key_up: engine.key(e.key, false); break;
            case ScriptEvent::Kind::tap:
                engine.key(e.key, true);
                tapped_.push_back(e.key);
                break;
            case ScriptEvent::Kind::axis: engine.set_axis(e.target, e.value); break;
            case ScriptEvent::Kind::end: return false;
        }
    }
    return true;
}

}  // namespace pb_host
