// Keys of the preference store. Each holds a 32-bit integer; a ball's bought mark is stored under
// the ball's own name.
#pragma once

namespace pb_game::keys {
inline constexpr const char* coins = "Para";           // the coin balance
inline constexpr const char* level_done = "leveldone"; // highest completed level number
inline constexpr const char* ad_free = "ads";          // present: no banners or level-end adverts
inline constexpr const char* selected_ball = "top_secimi";
inline constexpr const char* consent = "Consent";      // present: personalised adverts allowed
}  // namespace pb_game::keys
