// The course code: a short text that names the seed of a course, for a player to type, paste or
// read out to a friend. Eight characters of an alphabet without look-alikes carry the seed's 40
// bits, and a ninth checks them, so a mistyped code is refused instead of naming another course.
// Shown as "ABCD-EFGH-J"; read whatever the case, with or without spaces and dashes, and with
// I and L read as 1 and O as 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

namespace pb_game::course_code {

// The largest seed a code names: every seed the game makes a course from is at most this.
inline constexpr std::uint64_t largest_seed = (std::uint64_t{1} << 40) - 1;

enum class refusal : std::uint8_t { none, empty, too_short, too_long, bad_character, check_failed };

struct parsed {
    refusal why = refusal::none;
    std::uint64_t seed = 0;
    [[nodiscard]] bool ok() const { return why == refusal::none; }
};

// The code of `seed`, which must be at most `largest_seed` (higher bits are dropped).
[[nodiscard]] std::string encode(std::uint64_t seed);
[[nodiscard]] parsed parse(std::string_view text);
// The first code in a longer text (a pasted line: "Today's course: 8606-5NS2-2!"): words split
// at spaces and punctuation, and the first run of neighbouring words that reads as a code is it.
[[nodiscard]] std::optional<std::uint64_t> find_in(std::string_view text);
// What the panel says of a refused code: a text the player reads (platform/text.h).
[[nodiscard]] std::string refusal_text(refusal why);

}  // namespace pb_game::course_code
