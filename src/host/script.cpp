/*
 * Turns replay scripts from text into events, writes them back as text, and feeds the events to an
 * input sink as a run goes on. Reading narrows from file to stream to text: each of the three
 * entry points hands on to the next, and parse_text does the real work. It stops at the first
 * fault, so a script that comes back is complete, with its events in file order and times that
 * never fall. ScriptPlayer relies on that order, since it walks the list with one index and stops
 * at the first event not yet due.
 */
#include "host/script.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <climits>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "engine/engine.h"
#include "base/escape.h"
#include "base/numbers.h"
#include "platform/log.h"

namespace pb_host {

namespace {

// %g keeps the limits in messages short: 0.0001, 1 and 86400 print just so, without trailing
// zeros.
std::string shown(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// The version token is digits only, as written: "+1", "01" or "1.0" name no version.
std::optional<int> version_number(std::string_view text) {
    // At most six digits, so the value fits an int. A lone "0" passes here and is then refused as
    // an older version, while "01" is no version at all.
    if (text.empty() || text.size() > 6 || (text.size() > 1 && text.front() == '0')) return std::nullopt;
    for (const char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    // The digit check above is what allows the result to be dereferenced without a test.
    return static_cast<int>(*pb_base::parse_integer(text));
}

}  // namespace

std::optional<Script> Script::parse(std::istream& in, std::string* error) {
    // Read by pieces up to one byte past the cap, which is enough to know the cap is passed.
    std::string text;
    char piece[65536];
    while (text.size() <= max_bytes && in.read(piece, sizeof piece).gcount() > 0)
        text.append(piece, static_cast<std::size_t>(in.gcount()));
    return parse_text(text, error);
}

// Goes through the text once, line by line. A fault drops the half-built script and returns
// nothing, with the reason in `error` if the caller gave one.
std::optional<Script> Script::parse_text(std::string_view all, std::string* error) {
    Script script;
    int line_no = 0;
    double last = 0;
    // Holds line_no by reference, so a message names the line being read when it is called. It
    // returns nullopt itself, which lets each check end with "return bad(...)".
    auto bad = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(line_no) + ": " + why;
        return std::nullopt;
    };
    if (all.size() > max_bytes) {
        if (error) *error = "larger than " + std::to_string(max_bytes >> 20) + " MiB; a script holds at most that";
        return std::nullopt;
    }
    // Editors on some systems start a text with a byte-order mark; it is no part of the first line.
    if (all.starts_with("\xef\xbb\xbf")) all.remove_prefix(3);
    // Counted before any line is read, so the longest refusal costs a scan, not a parse.
    if (const auto lines = std::count(all.begin(), all.end(), '\n') + (all.empty() || all.back() == '\n' ? 0 : 1);
        lines > max_lines) {
        line_no = max_lines + 1;
        return bad("more than " + std::to_string(max_lines) + " lines; a script holds at most that many");
    }
    bool first = true;
    std::size_t pos = 0;
    while (pos < all.size()) {
        // A last line without a newline runs to the end of the text, and pos is then set to the
        // size, which ends the loop.
        const std::size_t newline = all.find('\n', pos);
        std::string text(all.substr(pos, newline == std::string_view::npos ? std::string_view::npos : newline - pos));
        pos = newline == std::string_view::npos ? all.size() : newline + 1;
        if (++line_no > max_lines)
            return bad("more than " + std::to_string(max_lines) + " lines; a script holds at most that many");
        // The text may come from a file opened as binary, so a line ending of "\r\n" leaves its
        // "\r" here. It has to go before the control character check below, which would refuse it.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        // A '#' starts a comment wherever it stands, also inside a name or a typed text. The cut
        // comes before the control character check, so what a comment holds is not checked.
        if (auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        // No control character means anything in a script; one that does not split words would hide in a name.
        for (const char c : text) {
            const auto u = static_cast<unsigned char>(c);
            if ((u < 0x20 && c != '\t') || u == 0x7f)
                return bad("a control character " + pb_base::quoted(std::string(1, c)) + " in the line");
        }
        // Splitting on whitespace makes indentation and repeated spaces harmless. A line that is
        // blank or held just a comment yields no word and is skipped without clearing `first`, so
        // comments may stand above the version line.
        std::istringstream ls(text);
        std::string time_text, command;
        if (!(ls >> time_text)) continue;
        const bool was_first = first;
        first = false;
        if (time_text == Script::version_word) {
            if (!was_first) return bad(std::string("the ") + Script::version_word + " line must come first");
            std::string v;
            ls >> v;
            // With no word after the version word, v is empty, and version_number turns that down
            // like any other bad version.
            const auto version = version_number(v);
            if (!version) return bad("bad format version " + pb_base::quoted(v));
            if (*version != Script::format_version)
                return bad("script format version " + v + " is " + (*version < Script::format_version ? "older" : "newer") +
                           " than this game reads (" + std::to_string(Script::format_version) +
                           "); record the run again with this game");
            if (std::string extra; ls >> extra) return bad("unexpected " + pb_base::quoted(extra) + " after the version");
            continue;
        }
        if (time_text == "scene" || time_text == "dt" || time_text == "pref" || time_text == "time-scale" ||
            time_text == "phase" || time_text == "assist") {
            // Header lines describe the start of the run, so the first stored event closes the
            // header. Among themselves they may come in any order, and a repeated one replaces the
            // earlier value.
            if (!script.events.empty()) return bad(time_text + " belongs before the first event");
            std::string a, b, extra;
            // A header line takes one value, or two for pref. Reading into both a and b lets the
            // one-value lines refuse a second word by testing that b is empty, and a third word is
            // refused here for all of them.
            ls >> a >> b;
            if (ls >> extra) return bad("unexpected " + pb_base::quoted(extra) + " after " + time_text);
            if (time_text == "scene") {
                const auto index = pb_base::parse_integer(a);
                if (!index || *index < 0 || *index > max_scene || !b.empty()) return bad("scene needs a build index");
                script.scene = static_cast<int>(*index);
            } else if (time_text == "time-scale") {
                const auto scale = pb_base::parse_decimal(a);
                if (!scale || *scale < 0 || *scale > 100 || !b.empty()) return bad("time-scale needs a value from 0 to 100");
                script.time_scale = static_cast<float>(*scale);
            } else if (time_text == "phase") {
                const auto phase = pb_base::parse_decimal(a);
                // Both ends are shut out: 0.0199 is taken and 0.02 is not. Negative values down to
                // just above -0.02 pass too.
                if (!phase || *phase <= -0.02 || *phase >= 0.02 || !b.empty())
                    return bad("phase needs seconds within one physics step");
                script.phase = *phase;
            } else if (time_text == "assist") {
                if ((a != "0" && a != "1") || !b.empty()) return bad("assist needs 0 or 1");
                script.assist = a == "1";
            } else if (time_text == "dt") {
                // The command line's range: a frame time far below it would take forever to play.
                const auto dt = pb_base::parse_decimal(a);
                if (!dt || *dt < min_dt || *dt > max_dt || !b.empty())
                    return bad("dt needs a frame time from " + shown(min_dt) + " to " + shown(max_dt) + " seconds");
                script.dt = *dt;
            } else {
                const auto value = pb_base::parse_integer(b);
                // Tested in 64-bit or wider terms before the cast below, so a value such as
                // 2147483648 is refused and not wrapped to a negative one.
                if (a.empty() || !value || *value < INT32_MIN || *value > INT32_MAX)
                    return bad("pref needs a key and a whole 32-bit value");
                script.prefs[a] = static_cast<std::int32_t>(*value);
            }
            continue;
        }
        ScriptEvent e;
        // Kept so that a message during the run can point back to the line in the script.
        e.line = line_no;
        const auto time = pb_base::parse_decimal(time_text);
        if (!time || *time < 0) return bad("bad time " + pb_base::quoted(time_text));
        if (*time > max_time) return bad("time " + time_text + " is past " + shown(max_time) + " seconds, the longest run");
        e.time = *time;
        // Equal times are allowed, and such events are applied in the order of their lines. With
        // 1.5 on one line, 1.5 may follow but 1.499 may not.
        if (e.time < last) return bad("time goes backwards");
        last = e.time;
        if (!(ls >> command)) return bad("missing command");
        if (command == "press" || command == "release" || command == "click") {
            e.kind = command == "press" ? ScriptEvent::Kind::press
                     : command == "release" ? ScriptEvent::Kind::release : ScriptEvent::Kind::click;
            // Takes the rest of the line, since object names may hold spaces: "2.0 click Play
            // Button" gives the target "Play Button". Leading spaces are skipped here and trailing
            // ones are trimmed below, so a name matches however the line was spaced.
            std::getline(ls >> std::ws, e.target);
            while (!e.target.empty() && std::isspace(static_cast<unsigned char>(e.target.back()))) e.target.pop_back();
            if (e.target.empty()) return bad(command + " needs an object name");
        } else if (command == "type") {
            // Text typed into a field: the rest of the line, as it stands.
            e.kind = ScriptEvent::Kind::text;
            std::getline(ls >> std::ws, e.target);
            while (!e.target.empty() && std::isspace(static_cast<unsigned char>(e.target.back()))) e.target.pop_back();
            if (e.target.empty()) return bad("type needs a text");
        } else if (command == "keydown" || command == "keyup" || command == "tap") {
            e.kind = command == "keydown" ? ScriptEvent::Kind::key_down
                     : command == "keyup" ? ScriptEvent::Kind::key_up : ScriptEvent::Kind::tap;
            std::string name;
            ls >> name;
            auto key = pb::key_from_name(name);
            if (!key) return bad("unknown key " + pb_base::quoted(name));
            e.key = *key;
        } else if (command == "axis") {
            e.kind = ScriptEvent::Kind::axis;
            std::string value_text;
            // The number is parsed just when both words were read, so a missing value ends in the
            // same refusal as a bad one.
            const auto value = ls >> e.target >> value_text ? pb_base::parse_decimal(value_text) : std::nullopt;
            if (!value || *value < -1 || *value > 1) return bad("axis needs a name and a value from -1 to 1");
            if (e.target != "Vertical") return bad("unknown axis " + pb_base::quoted(e.target));
            e.value = static_cast<float>(*value);
        } else if (command == "track") {
            e.kind = ScriptEvent::Kind::track;
            std::string g, x, y, z;
            ls >> g >> x >> y >> z;
            const auto gv = pb_base::parse_decimal(g), xv = pb_base::parse_decimal(x), yv = pb_base::parse_decimal(y),
                       zv = pb_base::parse_decimal(z);
            // The limits on the position keep the later cast to float and the fixed-point text of
            // to_text within a sensible size.
            if (!gv || !xv || !yv || !zv || *gv < 0 || std::fabs(*xv) > 1e6 || std::fabs(*yv) > 1e6 || std::fabs(*zv) > 1e6)
                return bad("track needs a game time and a position x y z");
            e.game_time = *gv;
            e.position = {static_cast<float>(*xv), static_cast<float>(*yv), static_cast<float>(*zv)};
        } else if (command == "end") {
            e.kind = ScriptEvent::Kind::end;
        } else {
            return bad("unknown command " + pb_base::quoted(command));
        }
        // Object names run to the end of the line; every other event is complete by now.
        if (std::string extra; ls >> extra) {
            // Rebuilds the event as it was understood, so the message shows where the extra word
            // begins. "1 axis Vertical 1 x" reports "x" after "axis Vertical 1".
            std::ostringstream event;
            event << command;
            if (e.kind == ScriptEvent::Kind::axis) event << ' ' << e.target << ' ' << e.value;
            else if (e.kind == ScriptEvent::Kind::track) event << " ...";
            else if (e.kind != ScriptEvent::Kind::end) event << ' ' << pb::key_name(e.key);
            return bad("unexpected " + pb_base::quoted(extra) + " after " + event.str());
        }
        script.events.push_back(std::move(e));
    }
    return script;
}

// Checks the path and size first, then leaves the content to parse(). Every message starts with
// the file's name, escaped so that odd characters in a path cannot break up the line.
std::optional<Script> Script::parse_file(const std::string& path, std::string* error) {
    const std::string name = pb_base::escape_line(path);
    // A directory opens as a stream that reads nothing: an empty script, not an error, otherwise.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        if (error) *error = name + ": not a regular file";
        return std::nullopt;
    }
    // Refused by its size before a byte of it is read.
    if (const auto size = std::filesystem::file_size(path, ec); !ec && size > max_bytes) {
        if (error) *error = name + ": larger than " + std::to_string(max_bytes >> 20) + " MiB; a script holds at most that";
        return std::nullopt;
    }
    // Binary mode keeps the bytes as they are, so the byte cap means the same on every platform
    // and parse_text deals with "\r" itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = name + ": cannot be read";
        return std::nullopt;
    }
    std::string err;
    // parse() applies the cap again, which matters when the size could not be told above or the
    // file grew since.
    auto s = parse(in, &err);
    if (!s && error) *error = name + ": " + err;
    return s;
}

// Rounds down to a whole microsecond, because rounding up would push the event past its frame and
// into the next. A start of 1/60 is 16666.67 microseconds and gives 0.016666. A start of
// 0.0099999999999 is lifted by the small addend and gives 0.01, not 0.009999.
double recorded_time(double frame_start) {
    // Below the player's 1e-9 tolerance, so a start that is a hair under a whole microsecond stays
    // in its frame.
    return std::floor(frame_start * 1e6 + 1e-4) / 1e6;
}

namespace {

// Six decimals, trailing zeros dropped down to three.
std::string time_text(double t) {
    // With the dot at index 1, trimming stops at five characters: 0.5 becomes "0.500" and 0.0125
    // becomes "0.0125", while 0.016666 stays whole.
    std::ostringstream s;
    s << std::fixed << std::setprecision(6) << t;
    std::string out = s.str();
    const auto dot = out.find('.');
    while (out.size() > dot + 4 && out.back() == '0') out.pop_back();
    return out;
}

}  // namespace

// Writes the version first and the header before the events, the order parse_text insists on.
// Optional values that were not set get no line, so reading the text back leaves them unset as
// well.
std::string Script::to_text() const {
    std::ostringstream out;
    out << version_word << ' ' << format_version << '\n';
    if (scene) out << "scene " << *scene << '\n';
    if (dt) out << "dt " << pb_base::shortest_text(*dt) << '\n';
    for (const auto& [key, value] : prefs) out << "pref " << key << ' ' << value << '\n';
    if (time_scale) out << "time-scale " << pb_base::shortest_text(*time_scale) << '\n';
    if (phase) out << "phase " << pb_base::shortest_text(*phase) << '\n';
    // No line is written for false, since that is what a script without the line means.
    if (assist) out << "assist 1\n";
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
            case ScriptEvent::Kind::text: out << "type " << e.target; break;
            case ScriptEvent::Kind::track: {
                // Millimetres and milliseconds: a ghost needs no more, and a minute of them stays small.
                char buf[96];
                // Below half a millimetre is 0, not "-0.000".
                auto mm = [](float v) { return std::fabs(v) < 0.0005f ? 0.0 : static_cast<double>(v); };
                // Three decimals each: 1.23456 becomes 1.235. A track point read back is therefore
                // the rounded one, not the exact position recorded.
                std::snprintf(buf, sizeof buf, "track %.3f %.3f %.3f %.3f", e.game_time, mm(e.position.x), mm(e.position.y),
                              mm(e.position.z));
                out << buf;
                break;
            }
        }
        out << '\n';
    }
    return out.str();
}

// A value the script does not give leaves the engine's own setting alone. The scene, frame time,
// saved values and assist are not handled here, so the caller has to see to them.
void start_like(pb_engine::Engine& engine, const Script& script) {
    if (script.time_scale) engine.set_time_scale(*script.time_scale);
    if (script.phase) engine.set_physics_phase(*script.phase);
}

bool ScriptPlayer::apply(pb_engine::InputSink& engine, double t) {
    // Keys tapped in the previous call go up before new events are applied. That gives a tap
    // exactly one frame, and a tap of the same key in this call comes through as a fresh press.
    for (pb::Key k : tapped_) engine.key(k, false);
    tapped_.clear();
    // The tolerance of 1e-9 seconds takes in an event whose frame start came out a hair low from
    // adding up frame times. All events that are due go in now, so a long frame skips none.
    while (next_ < script_.events.size() && script_.events[next_].time <= t + 1e-9) {
        // The index moves on before the event is applied. After an end event it already points
        // beyond it, so the caller must stop calling once apply returns false.
        const ScriptEvent& e = script_.events[next_++];
        // Looked up when the event falls due, as objects come and go during a run. A missing
        // object is logged with its script line and the event is passed over, so the run goes on.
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
                // Remembered so that the next call lets the key go.
                tapped_.push_back(e.key);
                break;
            case ScriptEvent::Kind::axis: engine.set_axis(e.target, e.value); break;
            case ScriptEvent::Kind::track: break;  // for a ghost to follow; the run takes nothing from it
            case ScriptEvent::Kind::text: engine.text(e.target); break;
            case ScriptEvent::Kind::end: return false;
        }
    }
    return true;
}

}  // namespace pb_host
