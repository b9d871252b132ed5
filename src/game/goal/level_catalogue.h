// The thirty levels in order of play: where each scene sits in the build, the goal handler it is
// built around, the level number its goal records, and the name a player knows it by. Scenes, the
// scene check, the replays of the shipped solutions and the screens around a run all read this
// one table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pb_game {

struct level_entry {
    int build_index;
    std::string role;          // the scene's role name: NN_<role>.json
    std::string_view handler;  // the goal handler's component type
    std::int32_t levelnumber;  // 1 to 30 along the order of play
    std::string_view league;   // "amateur", "league1", "season1" ... "season3"
    const char* name;          // the level's name, a msgid of the catalogues
    int next_scene;            // what the results panel's Next leads to: the next level, or the ceremony
};

[[nodiscard]] const std::vector<level_entry>& level_catalogue();
[[nodiscard]] const level_entry* level_at(int build_index);
// The level of that number (1 to 30), or null.
[[nodiscard]] const level_entry* level_numbered(std::int32_t levelnumber);
// 1 to 6: the level's place in its league or season.
[[nodiscard]] int place_in_league(const level_entry& level);
// The level's league and its place there, as a text the player reads ("Amatör lig · Seviye 4").
[[nodiscard]] std::string league_and_place(const level_entry& level);
// What a button locked behind level `levelnumber` says opens it: finishing that level, or its whole
// league when it is the last; a text the player reads (platform/text.h).
[[nodiscard]] std::string what_opens(std::int32_t levelnumber);

}  // namespace pb_game
