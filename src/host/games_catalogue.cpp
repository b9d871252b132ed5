#include "host/games_catalogue.h"

#include "game/settings.h"

namespace pb_host {

void register_games_catalogue(pb_services::LocalGamesService& games) {
    games.register_leaderboard(pb_settings::leaderboard_score_table, "Skor tablosu");
    // In the order a player earns them.
    games.register_achievement(pb_settings::achievement_amateur_player, "Amatör oyuncu");
    games.register_achievement(pb_settings::achievement_young_star, "Genç yıldız");
    games.register_achievement(pb_settings::achievement_professional_player, "Profesyonel oyuncu");
    games.register_achievement(pb_settings::achievement_master_foot, "Usta ayak");
    games.register_achievement(pb_settings::achievement_star_of_ball, "Topun yıldızı");
    games.register_achievement(pb_settings::achievement_big_star, "Büyük yıldız");
    games.register_achievement(pb_settings::achievement_ball_master, "Top ustası");
    games.register_achievement(pb_settings::achievement_unlisted, "Gizli başarım", true);
}

}  // namespace pb_host
