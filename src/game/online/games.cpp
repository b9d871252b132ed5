/*
 * Signs the player in to the games service and turns the component's actions into calls on the
 * shared client. Start obtains that client through games_client, which activates it on first need.
 * The actions ask signed_in first; it is false for a null client, so they use the pointer without
 * a test of their own. Without a games service they do nothing.
 */
#include "game/online/games.h"

#include "platform/log.h"
#include "platform/world.h"

namespace {

constexpr double unlisted_progress = 60;

// Passed to both reports, so their success or failure is dropped.
void ignore_result(bool) {}

}  // namespace

void oyun_servisi::on_start() {
    // Signs in at every start, signed in already or not; the result only reaches the log.
    if (pb_game::games_client(world()))
        platform->sign_in([](bool success) { pb::debug_log(success ? "Logged in successfully" : "Login Failed"); });
}

void oyun_servisi::AddScoreToLeaderboard() {
    if (pb_game::signed_in()) platform->report_score(static_cast<std::int64_t>(playerScore), leaderboardID, ignore_result);
}

void oyun_servisi::ShowLeaderboard() {
    if (pb_game::signed_in()) platform->show_leaderboards();
}

void oyun_servisi::ShowAchievements() {
    if (pb_game::signed_in()) platform->show_achievements();
}

void oyun_servisi::UnlockAchievement() {
    if (pb_game::signed_in()) platform->report_progress(achievementID1, unlisted_progress, ignore_result);
}

void oyun_servisi::register_type(pb::Registry& registry) {
    // The leaderboard and achievement ids are not registered as fields, so they keep the values
    // from the settings.
    registry.add<oyun_servisi>("oyun_servisi")
        .field("playerScore", &oyun_servisi::playerScore)
        .action("AddScoreToLeaderboard", &oyun_servisi::AddScoreToLeaderboard)
        .action("ShowLeaderboard", &oyun_servisi::ShowLeaderboard)
        .action("ShowAchievements", &oyun_servisi::ShowAchievements)
        .action("UnlockAchievement", &oyun_servisi::UnlockAchievement);
}
