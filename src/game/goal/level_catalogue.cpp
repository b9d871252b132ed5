#include "game/goal/level_catalogue.h"

#include <string>

#include "game/goal/goal_sequence.h"

namespace pb_game {

namespace {

// Six levels per league; the build indices skip the select screens, ceremonies and shops between them.
constexpr int league_starts[] = {3, 11, 22, 29, 36};
constexpr std::string_view league_names[] = {"amateur", "league1", "season1", "season2", "season3"};
constexpr std::string_view role_stems[] = {"amateur_level_", "league1_level_", "season1_level_", "season2_level_",
                                           "season3_level_"};

std::vector<level_entry> build() {
    std::vector<level_entry> levels;
    const auto& table = goal_table();
    for (int league = 0; league < 5; ++league)
        for (int level = 0; level < 6; ++level) {
            const int number = league * 6 + level + 1;
            levels.push_back({league_starts[league] + level, std::string(role_stems[league]) + std::to_string(level + 1), table.at(static_cast<std::size_t>(number - 1)).type,
                              number, league_names[league]});
        }
    return levels;
}

}  // namespace

const std::vector<level_entry>& level_catalogue() {
    static const std::vector<level_entry> levels = build();
    return levels;
}

const level_entry* level_at(int build_index) {
    for (const auto& l : level_catalogue())
        if (l.build_index == build_index) return &l;
    return nullptr;
}

}  // namespace pb_game
