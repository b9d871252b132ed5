// Local notifications as they are kept offline: channels and scheduled reminders stored in the
// services' own SQLite file, where the command line can list them.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/services.h"
#include "base/sqlite_db.h"

namespace pb_services {

struct StoredNotification {
    int id = 0;
    std::string channel_id;
    std::string title;
    std::string text;
    std::string large_icon;
    pb::LocalDateTime fire_time;
};

class LocalNotificationScheduler final : public pb::NotificationScheduler {
public:
    // An empty path keeps everything in memory. A file that cannot be opened is reported in the log
    // and memory is used instead.
    explicit LocalNotificationScheduler(const std::filesystem::path& db_path);
    ~LocalNotificationScheduler() override;
    LocalNotificationScheduler(const LocalNotificationScheduler&) = delete;
    LocalNotificationScheduler& operator=(const LocalNotificationScheduler&) = delete;

    // Registering an id again updates it.
    void register_channel(const pb::NotificationChannel& channel) override;
    // Ids increase, also across reopenings of the file. A notification for a channel never
    // registered is still kept, and the log says so.
    int send(const pb::Notification& notification, const std::string& channel_id) override;

    // Reminders go off outside the game, so nothing ever comes due here; the pump is for uniformity.
    void pump(double now_seconds);

    // Ordered by fire time, then id.
    [[nodiscard]] std::vector<StoredNotification> scheduled() const;
    // Ordered by id.
    [[nodiscard]] std::vector<pb::NotificationChannel> channels() const;

private:
    pb_base::sqlite::Database db_;
    int fallback_id_ = 0;  // only if the file refuses inserts
};

// One line per scheduled notification of the file, by fire time:
//   <YYYY-MM-DD HH:MM> <channel> "<title>" "<text>"
// Quotes, backslashes and control characters in the texts are escaped, so each stays on its line.
// A missing file or one without reminders prints nothing; the file is never created or changed.
void list_reminders(const std::filesystem::path& services_db, std::ostream& out);
// One such line, without its line end.
[[nodiscard]] std::string reminder_line(const StoredNotification& row);

}  // namespace pb_services
