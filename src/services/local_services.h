// The four local services together, as the app hands them to the game and pumps them each frame.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/services.h"
#include "services/local_ads.h"
#include "services/local_games.h"
#include "services/local_notifications.h"
#include "services/local_push.h"
#include "services/services_file.h"

namespace pb_services {

class LocalServices {
public:
    // The games service and the notifications share this file (e.g. <data_dir>/services.sqlite);
    // an empty path keeps everything in memory.
    explicit LocalServices(const std::filesystem::path& services_db);
    LocalServices(const LocalServices&) = delete;
    LocalServices& operator=(const LocalServices&) = delete;

    [[nodiscard]] pb::Services services();

    // Real, unscaled seconds on a monotonic clock.
    void pump(double now_seconds);

    // No sign-in and no fill.
    void set_offline(bool offline);
    // Whether the adverts and the games service keep what happened for a summary (they do unless
    // told not to; a session of hours in the window keeps none).
    void set_keep_history(bool keep) {
        ads_.set_keep_history(keep);
        games_.set_keep_history(keep);
    }

    [[nodiscard]] LocalAdService& ads() { return ads_; }
    [[nodiscard]] LocalGamesService& games() { return games_; }
    [[nodiscard]] LocalPushClient& push() { return push_; }
    [[nodiscard]] LocalNotificationScheduler& notifications() { return notifications_; }
    [[nodiscard]] const LocalAdService& ads() const { return ads_; }
    [[nodiscard]] const LocalGamesService& games() const { return games_; }
    [[nodiscard]] const LocalPushClient& push() const { return push_; }
    [[nodiscard]] const LocalNotificationScheduler& notifications() const { return notifications_; }

    // One line for the player when the file needed attention at start; empty when all was well.
    [[nodiscard]] const std::string& start_notice() const { return file_.notice; }

private:
    ServicesFile file_;  // first: checked before the services open it
    LocalAdService ads_;
    LocalGamesService games_;
    LocalPushClient push_;
    LocalNotificationScheduler notifications_;
};

// Applies one command-line argument that controls the services' failures ("--offline"); false for
// any other argument, which is left to the caller.
bool apply_service_flag(LocalServices& services, std::string_view arg);

}  // namespace pb_services
