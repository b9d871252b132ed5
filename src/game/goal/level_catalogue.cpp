/*
 * Builds one list of thirty levels from parallel per-league arrays and the goal table, then
 * answers lookups and player-facing texts from it. The list is made on the first request and kept
 * unchanged, so the pointers handed out stay valid. Position, level number and goal row run in
 * step: entry n - 1 is level n, and league and place are worked out from that number by arithmetic
 * on six levels per league. Build indices have gaps between leagues, so they are searched for
 * instead.
 */
#include "game/goal/level_catalogue.h"

#include <string>

#include "game/goal/goal_sequence.h"
#include "platform/text.h"

namespace pb_game {

namespace {

using pb::player_text;

// Six levels per league; the build indices skip the select screens, ceremonies and shops between them.
constexpr int league_starts[] = {3, 11, 22, 29, 36};
// The per-league arrays share one index, 0 to 4, so a change of order or count has to be made in
// all of them and in the loop bound of `build`.
constexpr std::string_view league_names[] = {"amateur", "league1", "season1", "season2", "season3"};
constexpr std::string_view role_stems[] = {"amateur_level_", "league1_level_", "season1_level_", "season2_level_",
                                           "season3_level_"};
// A level of each league as the card at its start names it.
const char* const league_levels[] = {player_text("Amatör lig · Seviye {0}"), player_text("Lig 1 · Seviye {0}"),
                                     player_text("Profesyonel lig · Sezon 1 · Seviye {0}"),
                                     player_text("Profesyonel lig · Sezon 2 · Seviye {0}"),
                                     player_text("Profesyonel lig · Sezon 3 · Seviye {0}")};
// Chosen by the league that has to be finished, not by the one that opens.
const char* const league_finished[] = {player_text("Önce amatör ligi bitir"), player_text("Önce 1. ligi bitir"),
                                       player_text("Önce 1. sezonu bitir"), player_text("Önce 2. sezonu bitir"),
                                       player_text("Önce 3. sezonu bitir")};
// Where each league's last level leads: its ceremony, or the next season's first level.
constexpr int after_league[] = {9, 17, 29, 36, 47};

// By level number. Each names what a player meets there, as the course stood when it was named.
const char* const level_names[] = {
    player_text("İlk Dokunuş"),          player_text("Kayan Basamaklar"),    player_text("Feribot Geçidi"),
    player_text("Top Yağmuru Sokağı"),   player_text("İp Yolu"),             player_text("Yel Değirmeni Sırası"),
    player_text("Pervane Parkı"),        player_text("Top Fırtınası"),       player_text("Salıncak Sokağı"),
    player_text("Yuvarlanan Top"),       player_text("Geniş Boşluk"),        player_text("Derbi Günü"),
    player_text("Çaylak Sezonu"),        player_text("Rüzgâr ve İp"),        player_text("Salıncak Takımı"),
    player_text("Pervane Geçidi"),       player_text("Değirmene Feribot"),   player_text("Sezon Finali"),
    player_text("Sahaya Dönüş"),         player_text("Uzun Feribot"),        player_text("Değirmen ve Salıncak"),
    player_text("İp Köprüsü"),           player_text("Kalabalık Orta Saha"), player_text("Şampiyonluk Yarışı"),
    player_text("Ateş Hattı"),           player_text("Yüksek Salıncaklar"),  player_text("Fırtına Değirmeni"),
    player_text("Ada Atlama"),           player_text("Son Direniş"),         player_text("Büyük Final"),
};

// Pushes the levels in number order, which level_numbered relies on when it indexes by number.
std::vector<level_entry> build() {
    std::vector<level_entry> levels;
    const auto& table = goal_table();
    for (int league = 0; league < 5; ++league)
        for (int level = 0; level < 6; ++level) {
            // For league 1 and level 2, counted from 0, this gives 1 * 6 + 2 + 1 = 9: build index
            // 13, goal row 8 (gol_lig1_lvl3) and next scene 14.
            const int number = league * 6 + level + 1;
            // Within a league the next build index follows on; the sixth level leaves the run of
            // indices. Level 6 is scene 8 and leads to 9, and level 18 is scene 27 and leads to
            // 29, the start of season 2.
            const int next = level < 5 ? league_starts[league] + level + 1 : after_league[league];
            // `at` throws if the goal table has fewer rows than there are levels, so a missing row
            // shows up at the first use of the catalogue.
            levels.push_back({league_starts[league] + level, std::string(role_stems[league]) + std::to_string(level + 1),
                              table.at(static_cast<std::size_t>(number - 1)).type, number, league_names[league],
                              level_names[number - 1], next});
        }
    return levels;
}

// Index from 0 for the per-league arrays: level 6 gives 5 / 6 = 0 and level 7 gives 6 / 6 = 1.
int league_of(const level_entry& level) { return (level.levelnumber - 1) / 6; }

}  // namespace

const std::vector<level_entry>& level_catalogue() {
    static const std::vector<level_entry> levels = build();
    return levels;
}

// Null for a scene that is not a level, such as 9 or 17 between leagues; callers use that to tell
// levels from other scenes.
const level_entry* level_at(int build_index) {
    for (const auto& l : level_catalogue())
        if (l.build_index == build_index) return &l;
    return nullptr;
}

const level_entry* level_numbered(std::int32_t levelnumber) {
    const auto& all = level_catalogue();
    // Checked before the cast, because 0 or a negative number would become a huge unsigned index.
    if (levelnumber < 1 || levelnumber > static_cast<std::int32_t>(all.size())) return nullptr;
    return &all[static_cast<std::size_t>(levelnumber - 1)];
}

// Level 12 gives 11 % 6 + 1 = 6, and level 13 starts again at 1.
int place_in_league(const level_entry& level) { return (level.levelnumber - 1) % 6 + 1; }

std::string league_and_place(const level_entry& level) {
    return pb::player_text_with(league_levels[league_of(level)], {std::to_string(place_in_league(level))});
}

// The argument is the level to finish, not the locked one: 4 yields places 4 and 5, while 12 is
// the last of its league and yields that league's text. A number outside the catalogue yields an
// empty string.
std::string what_opens(std::int32_t levelnumber) {
    const level_entry* before = level_numbered(levelnumber);
    if (!before) return {};
    if (place_in_league(*before) == 6) return league_finished[league_of(*before)];
    return pb::player_text_with(player_text("Önce {0}. seviyeyi bitir; {1}. seviye açılır"),
                                {std::to_string(place_in_league(*before)), std::to_string(place_in_league(*before) + 1)});
}

}  // namespace pb_game
