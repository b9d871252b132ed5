// The thirty levels in order of play: where each scene sits in the build, the goal handler it is
// built around and the level number its goal records. Scenes, the scene check and the replays of
// the shipped solutions all read this one table.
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
};

[[nodiscard]] const std::vector<level_entry>& level_catalogue();
[[nodiscard]] const level_entry* level_at(int build_index);

}  // namespace pb_game
