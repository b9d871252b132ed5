#include "game/goal/level_catalogue.h"

#include <string>

#include "game/goal/goal_sequence.h"
#include "platform/texts.h"

namespace pb_game {

namespace {

using pb::shown_text;

// Six levels per league; the build indices skip the select screens, ceremonies and shops between them.
constexpr int league_starts[] = {3, 11, 22, 29, 36};
constexpr std::string_view league_names[] = {"amateur", "league1", "season1", "season2", "season3"};
constexpr std::string_view role_stems[] = {"amateur_level_", "league1_level_", "season1_level_", "season2_level_",
                                           "season3_level_"};
const char* const league_titles[] = {shown_text("Amatör lig"), shown_text("Lig 1"),
                                     shown_text("Profesyonel lig · Sezon 1"), shown_text("Profesyonel lig · Sezon 2"),
                                     shown_text("Profesyonel lig · Sezon 3")};
const char* const league_finished[] = {shown_text("Önce amatör ligi bitir"), shown_text("Önce 1. ligi bitir"),
                                       shown_text("Önce 1. sezonu bitir"), shown_text("Önce 2. sezonu bitir"),
                                       shown_text("Önce 3. sezonu bitir")};
// Where each league's last level leads: its ceremony, or the next season's first level.
constexpr int after_league[] = {9, 17, 29, 36, 47};

// By level number. Each names what a player meets there, as the course stood when it was named.
const char* const level_names[] = {
    shown_text("İlk Dokunuş"),          shown_text("Kayan Basamaklar"),    shown_text("Feribot Geçidi"),
    shown_text("Top Yağmuru Sokağı"),   shown_text("İp Yolu"),             shown_text("Yel Değirmeni Sırası"),
    shown_text("Pervane Parkı"),        shown_text("Top Fırtınası"),       shown_text("Salıncak Sokağı"),
    shown_text("Yuvarlanan Top"),       shown_text("Geniş Boşluk"),        shown_text("Derbi Günü"),
    shown_text("Çaylak Sezonu"),        shown_text("Rüzgâr ve İp"),        shown_text("Salıncak Takımı"),
    shown_text("Pervane Geçidi"),       shown_text("Değirmene Feribot"),   shown_text("Sezon Finali"),
    shown_text("Sahaya Dönüş"),         shown_text("Uzun Feribot"),        shown_text("Değirmen ve Salıncak"),
    shown_text("İp Köprüsü"),           shown_text("Kalabalık Orta Saha"), shown_text("Şampiyonluk Yarışı"),
    shown_text("Ateş Hattı"),           shown_text("Yüksek Salıncaklar"),  shown_text("Fırtına Değirmeni"),
    shown_text("Ada Atlama"),           shown_text("Son Direniş"),         shown_text("Büyük Final"),
};

std::vector<level_entry> build() {
    std::vector<level_entry> levels;
    const auto& table = goal_table();
    for (int league = 0; league < 5; ++league)
        for (int level = 0; level < 6; ++level) {
            const int number = league * 6 + level + 1;
            const int next = level < 5 ? league_starts[league] + level + 1 : after_league[league];
            levels.push_back({league_starts[league] + level, std::string(role_stems[league]) + std::to_string(level + 1),
                              table.at(static_cast<std::size_t>(number - 1)).type, number, league_names[league],
                              level_names[number - 1], next});
        }
    return levels;
}

int league_of(const level_entry& level) { return (level.levelnumber - 1) / 6; }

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

const level_entry* level_numbered(std::int32_t levelnumber) {
    const auto& all = level_catalogue();
    if (levelnumber < 1 || levelnumber > static_cast<std::int32_t>(all.size())) return nullptr;
    return &all[static_cast<std::size_t>(levelnumber - 1)];
}

int place_in_league(const level_entry& level) { return (level.levelnumber - 1) % 6 + 1; }

const char* league_title(const level_entry& level) { return league_titles[league_of(level)]; }

const char* what_opens(std::int32_t levelnumber, std::vector<std::string>* args) {
    const level_entry* before = level_numbered(levelnumber);
    if (!before) return "";
    if (place_in_league(*before) == 6) return league_finished[league_of(*before)];
    if (args) *args = {std::to_string(place_in_league(*before)), std::to_string(place_in_league(*before) + 1)};
    return shown_text("Önce {1}. seviyeyi bitir; {2}. seviye açılır");
}

}  // namespace pb_game
