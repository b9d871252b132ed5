#include "engine/script.h"

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "engine/engine.h"
#include "engine/numbers.h"
#include "platform/log.h"

namespace pb_engine {

std::optional<Script> Script::parse(std::istream& in, std::string* error) {
    Script script;
    std::string text;
    int line_no = 0;
    double last = 0;
    auto bad = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(line_no) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, text)) {
        ++line_no;
        if (auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        std::istringstream ls(text);
        std::string time_text, command;
        if (!(ls >> time_text)) continue;
        ScriptEvent e;
        e.line = line_no;
        const auto time = parse_decimal(time_text);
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
            const auto value = ls >> e.target >> value_text ? parse_decimal(value_text) : std::nullopt;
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

std::string Script::to_text() const {
    std::ostringstream out;
    out << std::fixed << std::setprecision(3);
    for (const ScriptEvent& e : events) {
        out << e.time << ' ';
        switch (e.kind) {
            case ScriptEvent::Kind::press: out << "press " << e.target; break;
            case ScriptEvent::Kind::release: out << "release " << e.target; break;
            case ScriptEvent::Kind::click: out << "click " << e.target; break;
            case ScriptEvent::Kind::key_down: out << "keydown " << pb::key_name(e.key); break;
            case ScriptEvent::Kind::key_up: out << "keyup " << pb::key_name(e.key); break;
            case ScriptEvent::Kind::tap: out << "tap " << pb::key_name(e.key); break;
            case ScriptEvent::Kind::axis: out << "axis " << e.target << ' ' << e.value; break;
            case ScriptEvent::Kind::end: out << "end"; break;
        }
        out << '\n';
    }
    return out.str();
}

bool ScriptPlayer::apply(Engine& engine, double t) {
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

}  // namespace pb_engine
