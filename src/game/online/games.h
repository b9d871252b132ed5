// The games-service component and the process-wide client it activates.
#pragma once

#include <cstdint>
#include <string>

#include "game/online/game_service_ids.h"
#include "platform/registry.h"
#include "platform/services.h"

// Activates the client once per process and signs the player in at every start; its buttons open
// the service's own screens and make two test reports, each only while signed in.
class oyun_servisi : public pb::Behaviour {
public:
    // The activated client: empty until the first oyun_servisi starts, then kept for the process.
    static inline thread_local pb::GamesClient* platform = nullptr;

    std::int32_t playerScore = 0;

    void on_start() override;
    void AddScoreToLeaderboard();
    void ShowLeaderboard();
    void ShowAchievements();
    void UnlockAchievement();

    static void register_type(pb::Registry& registry);

private:
    std::string leaderboardID = GameServiceIds::leaderboard_score_table;
    std::string achievementID1 = pb_game::achievement_unlisted;
};

namespace pb_game {
// Whether the player is signed in: false while no client has been activated.
[[nodiscard]] bool signed_in();
// The process-wide client, activated here (once per process) if no oyun_servisi has done it yet;
// null only when the world has no games service.
[[nodiscard]] pb::GamesClient* games_client(pb::World& world);
}  // namespace pb_game
