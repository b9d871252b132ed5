/*
 * Keeps notification channels and scheduled reminders in two SQLite tables and prints the
 * reminders as text. The constructor opens the database and creates the tables, which the
 * scheduler's other methods rely on. A reminder goes in through send and comes back as a
 * StoredNotification, through one reader shared by scheduled() and list_reminders. list_reminders
 * needs no scheduler: it opens its own read-only connection and formats each row with
 * reminder_line.
 */
#include "services/local_notifications.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "base/log.h"

namespace pb_services {

namespace {

// Recovery in services_file.cpp names both tables and copies rows with SELECT *, so it depends on
// the names, number and order of these columns. No foreign key ties channel_id to a channel, which
// lets a reminder for an unregistered channel be stored. AUTOINCREMENT keeps SQLite from giving
// out the id of a deleted row again.
constexpr const char* schema = R"sql(
CREATE TABLE IF NOT EXISTS notification_channels (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    description TEXT NOT NULL,
    importance INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS scheduled_notifications (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    channel_id TEXT NOT NULL,
    title TEXT NOT NULL,
    text TEXT NOT NULL,
    large_icon TEXT NOT NULL,
    year INTEGER NOT NULL,
    month INTEGER NOT NULL,
    day INTEGER NOT NULL,
    hour INTEGER NOT NULL,
    minute INTEGER NOT NULL,
    second INTEGER NOT NULL
);
)sql";

// Fields are kept apart, not as text, so the order stays right for any year.
constexpr const char* select_scheduled =
    "SELECT id, channel_id, title, text, large_icon, year, month, day, hour, minute, second "
    "FROM scheduled_notifications ORDER BY year, month, day, hour, minute, second, id";

std::vector<StoredNotification> read_scheduled(const pb_base::sqlite::Database& db) {
    std::vector<StoredNotification> rows;
    auto query = db.prepare(select_scheduled);
    while (query.step()) {
        StoredNotification row;
        // The column numbers follow the SELECT list in select_scheduled, from 0 for id to 10 for
        // second, so the two must change together.
        row.id = static_cast<int>(query.column_int(0));
        row.channel_id = query.column_text(1);
        row.title = query.column_text(2);
        row.text = query.column_text(3);
        row.large_icon = query.column_text(4);
        row.fire_time.year = static_cast<int>(query.column_int(5));
        row.fire_time.month = static_cast<int>(query.column_int(6));
        row.fire_time.day = static_cast<int>(query.column_int(7));
        row.fire_time.hour = static_cast<int>(query.column_int(8));
        row.fire_time.minute = static_cast<int>(query.column_int(9));
        row.fire_time.second = static_cast<int>(query.column_int(10));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Keeps each reminder on its one line whatever the texts hold.
std::string escaped(std::string_view text, bool escape_quotes) {
    std::string out;
    for (const char c : text) {
        // A plain char can be negative, and the bytes of UTF-8 letters beyond ASCII would then
        // fall below 0x20 and come out as hex. As unsigned values they are 0x80 or more and pass
        // through unchanged.
        const auto byte = static_cast<unsigned char>(c);
        // Applies to the quoted title and text. The channel id is printed bare, so its quotes and
        // backslashes stay as they are while its control characters are still escaped.
        if (escape_quotes && (c == '"' || c == '\\')) {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            // Four characters and the terminator fit: byte 0x1B gives \x1B.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

std::string quote_text(std::string_view text) { return '"' + escaped(text, true) + '"'; }

}  // namespace

LocalNotificationScheduler::LocalNotificationScheduler(const std::filesystem::path& db_path) : db_(db_path) {
    if (!db_.ok()) {
        // The message is built before db_ is replaced, since the error belongs to the connection
        // that failed.
        pb_base::log_line("notifications: cannot open " + db_path.string() + " (" + db_.error() +
                      "); keeping data in memory");
        db_ = pb_base::sqlite::Database(std::filesystem::path{});
    }
    db_.exec(schema);
}

LocalNotificationScheduler::~LocalNotificationScheduler() = default;

void LocalNotificationScheduler::register_channel(const pb::NotificationChannel& channel) {
    // Here excluded stands for the row that could not be inserted, so registering "daily" twice
    // leaves one row with the second call's values.
    db_.prepare("INSERT INTO notification_channels (id, name, description, importance) VALUES (?1, ?2, ?3, ?4) "
                "ON CONFLICT (id) DO UPDATE SET name = excluded.name, description = excluded.description, "
                "importance = excluded.importance")
        .bind(1, channel.id)
        .bind(2, channel.name)
        .bind(3, channel.description)
        .bind(4, channel.importance)
        .run();
}

int LocalNotificationScheduler::send(const pb::Notification& notification, const std::string& channel_id) {
    bool known = false;
    {
        auto query = db_.prepare("SELECT 1 FROM notification_channels WHERE id = ?1");
        known = query.bind(1, channel_id).step();
        // Runs the query to its end, and the block then destroys it, so no read is left open when
        // the INSERT below starts.
        query.run();
    }
    if (!known) pb_base::log_line("notifications: channel \"" + channel_id + "\" is not registered");

    // Stored normalized, so the order by fields is the order in time.
    const pb::LocalDateTime at = notification.fire_time.plus_minutes(0);
    const bool stored = db_.prepare("INSERT INTO scheduled_notifications (channel_id, title, text, large_icon, "
                                    "year, month, day, hour, minute, second) "
                                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)")
                            .bind(1, channel_id)
                            .bind(2, notification.title)
                            .bind(3, notification.text)
                            .bind(4, notification.large_icon)
                            .bind(5, at.year)
                            .bind(6, at.month)
                            .bind(7, at.day)
                            .bind(8, at.hour)
                            .bind(9, at.minute)
                            .bind(10, at.second)
                            .run();
    if (!stored) return ++fallback_id_;
    // Read straight after the INSERT, as a later one on this connection would replace the value.
    const int id = static_cast<int>(db_.last_insert_id());
    // The counter follows the ids SQLite assigns, so an insert refused after id 7 returns 8.
    if (id > fallback_id_) fallback_id_ = id;
    return id;
}

void LocalNotificationScheduler::pump(double) {}

std::vector<StoredNotification> LocalNotificationScheduler::scheduled() const { return read_scheduled(db_); }

std::vector<pb::NotificationChannel> LocalNotificationScheduler::channels() const {
    std::vector<pb::NotificationChannel> rows;
    // SQLite's default collation compares ids byte by byte, so "Zed" comes before "alpha".
    auto query = db_.prepare("SELECT id, name, description, importance FROM notification_channels ORDER BY id");
    while (query.step()) {
        rows.push_back(pb::NotificationChannel{query.column_text(0), query.column_text(1), query.column_text(2),
                                               static_cast<int>(query.column_int(3))});
    }
    return rows;
}

void list_reminders(const std::filesystem::path& services_db, std::ostream& out) {
    if (services_db.empty()) return;
    pb_base::sqlite::Database db(services_db, pb_base::sqlite::Database::Mode::read_only);
    if (!db.ok()) return;
    {
        // A file the game has not yet scheduled anything in has no such table.
        auto query =
            db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'scheduled_notifications'");
        const bool has_table = query.step();
        query.run();
        if (!has_table) return;
    }
    for (const StoredNotification& row : read_scheduled(db)) out << reminder_line(row) << '\n';
}

std::string reminder_line(const StoredNotification& row) {
    char when[64];
    // The widths are minimums: five 32-bit ints of up to 11 characters and four separators need
    // 59, which 64 bytes hold. Seconds are not printed, although the rows are sorted by them.
    std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d", row.fire_time.year, row.fire_time.month,
                  row.fire_time.day, row.fire_time.hour, row.fire_time.minute);
    return std::string(when) + ' ' + escaped(row.channel_id, false) + ' ' + quote_text(row.title) + ' ' +
           quote_text(row.text);
}

}  // namespace pb_services
