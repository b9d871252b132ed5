/*
 * Maps key names to Key values and back, and keeps the input state. set_key, add_text and set_axis
 * write that state, and axis combines the stored vertical value with the keys held at the time of
 * the call.
 */
#include <algorithm>

#include "platform/input.h"

namespace pb {
namespace {
// Indexed by Key value counted from Key::space, as letters is from 0, so the order here must match
// the enum's.
constexpr std::string_view specials[] = {"Space", "Left", "Right", "Up", "Down", "Escape", "Enter", "Backspace"};
constexpr std::string_view letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                        "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
}  // namespace

std::optional<Key> key_from_name(std::string_view name) {
    for (std::size_t i = 0; i < std::size(letters); ++i)
        if (name == letters[i]) return static_cast<Key>(i);
    for (std::size_t i = 0; i < std::size(specials); ++i)
        if (name == specials[i]) return static_cast<Key>(static_cast<std::size_t>(Key::space) + i);
    return std::nullopt;
}

std::string_view key_name(Key key) {
    const auto i = static_cast<std::size_t>(key);
    if (i < std::size(letters)) return letters[i];
    // A value between the letters and Key::space wraps round to a huge number here and so ends up
    // as "?".
    const std::size_t s = i - static_cast<std::size_t>(Key::space);
    return s < std::size(specials) ? specials[s] : std::string_view{"?"};
}

float Input::axis(std::string_view name) const {
    if (name != "Vertical") return 0;
    float v = vertical_;
    if (held(Key::up) || held(Key::w)) v += 1;
    if (held(Key::down) || held(Key::s)) v -= 1;
    return std::clamp(v, -1.0f, 1.0f);
}

void Input::set_key(Key k, bool is_down) {
    // Reads held_ before it is overwritten below, so a repeated press of a held key is not a new
    // one.
    if (is_down && !held_[index(k)]) down_[index(k)] = true;
    held_[index(k)] = is_down;
}

void Input::add_text(std::string_view text) {
    // A paste of a whole page is not a thing a field takes in one frame.
    constexpr std::size_t most = 256;
    typed_.append(text.substr(0, most - std::min(most, typed_.size())));
}

void Input::set_axis(std::string_view name, float value) {
    if (name == "Vertical") vertical_ = std::clamp(value, -1.0f, 1.0f);
}

}  // namespace pb
