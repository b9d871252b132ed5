/*
 * Turns parsed JSON values into range-checked C++ values, and words the errors for those that
 * don't fit. A Reader wraps one object: its getters look a key up through get(), which records the
 * value found, then check the kind and convert it. Numbers pass through to_float and to_int, and a
 * mismatch goes through wrong() to fail(), which throws. finish() compares the object's members
 * with the recorded ones, so it has to come after the last getter on the same Reader.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene_parts.h"

namespace pb_engine::scene_parts {

[[noreturn]] void fail(const std::string& where, const std::string& message) { throw LoadError{where, message}; }

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// Expects a value already known to be a number: get<double>() throws the library's own exception
// on a string or array, not a LoadError with a path. 1e39 is refused, being beyond the largest
// float.
float to_float(const json& v, const std::string& where, const std::string& key) {
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        fail(where, quoted(key) + " is out of range: " + v.dump());
    return static_cast<float>(d);
}

int to_int(const json& v, const std::string& where, const std::string& key, int min, int max) {
    const double d = v.get<double>();
    // Written as a negation so that NaN, for which both comparisons are false, is refused too.
    if (!(d >= min && d <= max))
        fail(where, quoted(key) + " expects a number from " + std::to_string(min) + " to " + std::to_string(max) +
                        ", found " + v.dump());
    return static_cast<int>(d);
}

const char* type_name_of(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "a boolean";
        case json::value_t::string: return "a string";
        case json::value_t::array: return "an array";
        case json::value_t::object: return "an object";
        default: return "a number";
    }
}

std::string described(const json& j) {
    if (!j.is_array()) return type_name_of(j);
    if (j.empty()) return "an empty array";
    const auto all = [&](bool (json::*is)() const noexcept) {
        for (const json& e : j)
            if (!(e.*is)()) return false;
        return true;
    };
    const std::string count = "an array of " + std::to_string(j.size());
    if (all(&json::is_number)) return count + (j.size() == 1 ? " number" : " numbers");
    // Colours and names are strings: a list of them is wrong by its length, not its items.
    if (all(&json::is_string)) return count + (j.size() == 1 ? " string" : " strings");
    // Reached by mixed arrays and by those of other kinds; the first element that is no number is
    // named, so [1, "a", 2] gives "an array whose [1] is a string".
    for (std::size_t i = 0; i < j.size(); ++i)
        if (!j[i].is_number()) return "an array whose [" + std::to_string(i) + "] is " + type_name_of(j[i]);
    return count;
}

// Two empty results compare equal, so code matching two members must first check that one holds a
// value, as merge() does.
std::optional<std::string> string_member(const json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

Reader::Reader(const json& j, std::string where) : j_(j), where_(std::move(where)) {
    // Uses the member where_, because the parameter has already been moved from.
    if (!j_.is_object()) fail(where_, std::string("expected an object, found ") + type_name_of(j_));
}

// A key that is present with the value null still yields a pointer, so the typed getters refuse it
// instead of using the fallback.
const json* Reader::get(const std::string& key) {
    auto it = j_.find(key);
    if (it == j_.end()) return nullptr;
    // The value's address is its identity in finish(), so the document must not change while the
    // Reader is in use. An absent key needs no record, since finish() walks only members that
    // exist.
    used_.push_back(&*it);
    return &*it;
}

bool Reader::boolean(const std::string& key, bool fallback) {
    const json* v = get(key);
    if (!v) return fallback;
    if (!v->is_boolean()) wrong(key, "a boolean", *v);
    return v->get<bool>();
}

float Reader::number(const std::string& key, float fallback) {
    const json* v = get(key);
    if (!v) return fallback;
    if (!v->is_number()) wrong(key, "a number", *v);
    return to_float(*v, where_, key);
}

int Reader::whole(const std::string& key, int fallback, int min, int max) {
    const json* v = get(key);
    if (!v) return fallback;
    if (!v->is_number()) wrong(key, "a number", *v);
    return to_int(*v, where_, key, min, max);
}

std::string Reader::string(const std::string& key, const std::string& fallback) {
    const json* v = get(key);
    if (!v) return fallback;
    if (!v->is_string()) wrong(key, "a string", *v);
    return v->get<std::string>();
}

pb::Vec3 Reader::vec3(const std::string& key, pb::Vec3 fallback) {
    const json* v = get(key);
    if (!v) return fallback;
    return to_vec3(*v, key);
}

std::pair<float, float> Reader::pair(const std::string& key, std::pair<float, float> fallback) {
    const json* v = get(key);
    if (!v) return fallback;
    // The size is tested before the elements, because indexing a const array past its end is
    // undefined.
    if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number())
        wrong(key, "an [x, y] array", *v);
    return {to_float((*v)[0], where_, key), to_float((*v)[1], where_, key)};
}

pb::Color Reader::color(const std::string& key, pb::Color fallback) {
    const json* v = get(key);
    if (!v) return fallback;
    return to_color(*v, key);
}

// Here the key only words the error; nothing is marked as read, which is left to get().
pb::Vec3 Reader::to_vec3(const json& v, const std::string& key) {
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        wrong(key, "an [x, y, z] array", v);
    return {to_float(v[0], where_, key), to_float(v[1], where_, key), to_float(v[2], where_, key)};
}

pb::Color Reader::to_color(const json& v, const std::string& key) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
            s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
            // Each channel is two hex digits: "#ff8000" gives 255, 128 and 0, so 1.0, about 0.502
            // and 0.0, with alpha 1. The digit check above keeps std::stoi from throwing.
            auto byte = [&](std::size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
            return {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
        }
    } else if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        // Array channels are taken as they are, neither scaled nor clamped to 0..1; a missing
        // fourth one means alpha 1.
        bool ok = true;
        for (const auto& e : v) ok = ok && e.is_number();
        if (ok)
            return {to_float(v[0], where_, key), to_float(v[1], where_, key), to_float(v[2], where_, key),
                    v.size() == 4 ? to_float(v[3], where_, key) : 1.0f};
    }
    wrong(key, "a colour (\"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a])", v);
}

void Reader::finish() const {
    // "$path" and "$instance" are exempt because prefab expansion adds them to the nodes itself.
    for (auto it = j_.begin(); it != j_.end(); ++it)
        if (std::find(used_.begin(), used_.end(), &*it) == used_.end() && it.key() != "$path" && it.key() != "$instance")
            fail(where_, "unknown key " + quoted(it.key()));
}

void Reader::wrong(const std::string& key, const std::string& expected, const json& found) const {
    fail(where_, quoted(key) + " expects " + expected + ", found " + described(found));
}

}  // namespace pb_engine::scene_parts
