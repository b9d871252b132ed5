/*
 * Tells the games service about the game's leaderboard and its achievements, each as an identifier
 * from the game's settings with a title passed through player_text. Achievements also carry a
 * description of how to earn them. It keeps no state of its own.
 */
#include "host/games_catalogue.h"

#include "game/settings.h"
#include "platform/text.h"

namespace pb_host {

// The identifiers are the shared constants rather than literals, so that what is registered here
// and what other code refers to by those constants stay the same.
void register_games_catalogue(pb_services::LocalGamesService& games) {
    using pb::player_text;
    games.register_leaderboard(pb_settings::leaderboard_score_table, player_text("Skor tablosu"));
    // In the order a player earns them.
    games.register_achievement(pb_settings::achievement_amateur_player, player_text("Amatör oyuncu"),
                               player_text("Amatör ligin altı bölümünü bitir"));
    games.register_achievement(pb_settings::achievement_young_star, player_text("Genç yıldız"),
                               player_text("Lig 1'in altı bölümünü bitir"));
    games.register_achievement(pb_settings::achievement_professional_player, player_text("Profesyonel oyuncu"),
                               player_text("Profesyonel ligde 1. sezonu bitir"));
    games.register_achievement(pb_settings::achievement_master_foot, player_text("Usta ayak"),
                               player_text("Profesyonel ligde 2. sezonu bitir"));
    games.register_achievement(pb_settings::achievement_star_of_ball, player_text("Topun yıldızı"),
                               player_text("Profesyonel ligde 3. sezonu bitir"));
    games.register_achievement(pb_settings::achievement_big_star, player_text("Büyük yıldız"),
                               player_text("Son törene kadar her ligi bitir"));
    games.register_achievement(pb_settings::achievement_ball_master, player_text("Top ustası"),
                               player_text("Top mağazasından bir top satın al"));
    // The one registration that passes the extra true. Its description only tells the player to
    // find it out, so the text gives no goal away.
    games.register_achievement(pb_settings::achievement_unlisted, player_text("Gizli başarım"),
                               player_text("Kendin bul"), true);
}

}  // namespace pb_host
