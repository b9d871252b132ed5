// What the player is doing this frame: keys held, keys that went down this frame, named axes.
// The front end (or the headless runner) feeds it before the frame; game code only reads it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pb {

enum class Key : std::uint8_t {
    a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z,
    space, left, right, up, down, escape, enter, backspace,
    count
};

// "Space", "A" ... "Z", "Left", "Right", "Up", "Down", "Escape", "Enter", "Backspace".
[[nodiscard]] std::optional<Key> key_from_name(std::string_view name);
[[nodiscard]] std::string_view key_name(Key key);

class Input {
public:
    [[nodiscard]] bool held(Key k) const { return held_[index(k)]; }
    [[nodiscard]] bool went_down(Key k) const { return down_[index(k)]; }
    // "Vertical": Up or W +1, Down or S -1, plus any value set directly (stick, script), clamped.
    [[nodiscard]] float axis(std::string_view name) const;
    // Text typed or pasted this frame, UTF-8, as the keyboard's layout makes it (the keys above
    // still go down as well): for a field the player writes in.
    [[nodiscard]] std::string_view typed() const { return typed_; }

    // Fed by the front end or the runner.
    void set_key(Key k, bool is_down);
    void set_axis(std::string_view name, float value);
    void add_text(std::string_view text);
    void end_frame() {
        down_.fill(false);
        typed_.clear();
    }

private:
    static constexpr std::size_t index(Key k) { return static_cast<std::size_t>(k); }
    std::array<bool, static_cast<std::size_t>(Key::count)> held_{};
    std::array<bool, static_cast<std::size_t>(Key::count)> down_{};
    float vertical_ = 0;
    std::string typed_;
};

}  // namespace pb
