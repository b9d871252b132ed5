#include "services/services_file.h"

#include <algorithm>
#include <iterator>
#include <system_error>

#include "base/data_dir.h"
#include "base/sqlite_db.h"
#include "base/store_files.h"
#include "base/log.h"

namespace pb_services {

namespace fs = std::filesystem;

namespace {

// The tables the games service and the reminders keep. A file marked complete (user_version 1)
// that lacks one of them has lost it.
constexpr const char* known_tables[] = {"games_scores", "games_achievements", "notification_channels",
                                        "scheduled_notifications"};
// Every table a file of the services may hold; any other makes it another program's file.
constexpr const char* own_tables[] = {"games_scores", "games_achievements", "games_score_entries",
                                      "notification_channels", "scheduled_notifications"};

std::string one_line(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

using pb_base::sqlite::Database;

// A silent connection: the one line for the player is this file's to write.
Database open_quietly(const fs::path& file, Database::Mode mode) { return Database(file, mode, "", false); }

std::int64_t single_int(Database& db, const char* sql, bool* ok) {
    auto query = db.prepare(sql);
    *ok = query.step();
    const std::int64_t value = *ok ? query.column_int(0) : 0;
    query.run();
    return value;
}

// What is wrong with an existing file; empty when nothing is.
std::string damage_of(const fs::path& file) {
    if (std::string seen = pb_base::damage_seen_in_bytes(file); !seen.empty()) return seen;
    Database db = open_quietly(file, Database::Mode::read_write);
    if (!db.ok()) {
        // Only what damage looks like; a file that cannot be opened for other reasons is the services' to report.
        return pb_base::sqlite::is_damage(db.rc()) ? db.error() : std::string{};
    }
    db.keep_as_found();  // for the copy kept aside
    std::string why;
    auto check = db.prepare("PRAGMA integrity_check");
    if (check.step()) {
        const std::string verdict = check.column_text(0);
        if (verdict != "ok") why = "integrity check: " + one_line(verdict);
    } else if (pb_base::sqlite::is_damage(check.rc())) {
        why = db.why();
    }
    check.run();
    if (why.empty()) {
        std::string others;
        auto tables = db.prepare(
            "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name");
        while (tables.step()) {
            const std::string name = tables.column_text(0);
            if (std::find(std::begin(own_tables), std::end(own_tables), name) != std::end(own_tables)) continue;
            if (!others.empty()) others += ", ";
            others += name;
        }
        if (!others.empty()) why = "the file is another program's database, with tables " + others;
    }
    bool ok = false;
    if (why.empty() && single_int(db, "PRAGMA user_version", &ok) >= 1 && ok) {
        for (const char* table : known_tables) {
            auto q = db.prepare("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = ?1");
            const bool present = q.bind(1, std::string_view(table)).step() && q.column_int(0) == 1;
            q.run();
            if (!present) {
                why = std::string("the table ") + table + " is missing";
                break;
            }
        }
    }
    return why;
}

bool empty_store(const fs::path& fresh, std::string* why) {
    pb_base::prepare_private_file(fresh);
    Database db = open_quietly(fresh, Database::Mode::read_write);
    // Writing the header makes it a database file rather than an empty one.
    const bool ok = db.ok() && db.exec("PRAGMA user_version = 0") && db.exec("VACUUM");
    if (!ok) *why = db.ok() ? db.why() : db.error();
    return ok;
}

constexpr const char* who = "Scores and reminders";

}  // namespace

ServicesFile check_services_file(const fs::path& file) {
    ServicesFile out;
    out.file = file;
    if (file.empty()) return out;
    std::string why;
    if (!pb_base::make_private_dirs(file.parent_path(), &why)) return out;  // the services say they cannot keep data
    // A link where one of the file's own belongs is moved aside, never opened through.
    const auto moved = pb_base::move_store_links_aside(file, &why);
    if (!why.empty()) {
        out.notice = std::string(who) + " cannot be kept (" + why + "); they start empty for this run";
        out.file.clear();
        return out;
    }
    if (!moved.empty()) out.notice = std::string(who) + ": " + pb_base::links_moved_text(moved) + "; a new file holds them";
    // What else there is to tell comes after the links.
    auto tell = [&out](const std::string& line) {
        out.notice = out.notice.empty() ? line : out.notice + "; " + line;
    };
    if (auto copy = pb_base::interrupted_recovery(file)) {
        if (pb_base::replace_store(file, empty_store, &why, true)) {
            out.copy = copy;
            tell(std::string(who) + " were damaged; finished their recovery from " + copy->string());
        } else {
            tell(std::string(who) + " were damaged and their recovery could not be finished (" + why + ")");
        }
        return out;
    }
    std::error_code ec;
    if (!fs::exists(file, ec) && !fs::is_symlink(file, ec)) {
        if (!pb_base::replace_store(file, empty_store, &why)) pb_base::log_line("services: cannot create " + file.string() + " (" + why + ")");
        return out;
    }
    pb_base::prepare_private_file(file);  // files of older versions were made 0644
    const std::string damage = damage_of(file);
    if (damage.empty()) return out;
    const auto aside = pb_base::keep_aside(file, &why);
    if (!aside) {
        tell(std::string(who) + " were damaged (" + damage + ") and could not be kept aside (" + why +
                     "); they start empty for this run");
        // Left in place for a later start, which tries again; this run keeps them in memory.
        out.file.clear();
        return out;
    }
    if (!pb_base::replace_store(file, empty_store, &why, true)) {
        tell(std::string(who) + " were damaged (" + damage + "); kept them aside as " + aside->string() +
                     ", but cannot write a new file (" + why + ")");
        out.file.clear();
        return out;
    }
    out.copy = aside;
    tell(std::string(who) + " were damaged (" + damage + "); kept them aside as " + aside->string());
    return out;
}

void finish_services_file(ServicesFile& check) {
    if (check.file.empty()) return;
    Database db = open_quietly(check.file, Database::Mode::read_write);
    if (!db.ok()) return;
    if (check.copy) {
        std::int64_t rows = 0;
        auto attach = db.prepare("ATTACH DATABASE ?1 AS kept");
        const bool attached = attach.bind(1, pb_base::sqlite::file_uri(*check.copy) + "?mode=ro").run();
        for (const char* table : known_tables) {
            if (!attached) break;
            // Table names are this file's own constants; no text from the damaged file reaches SQL.
            const std::string sql = std::string("INSERT OR IGNORE INTO main.") + table + " SELECT * FROM kept." + table;
            if (db.exec(sql.c_str())) rows += db.changes();
        }
        if (attached) db.exec("DETACH DATABASE kept");
        check.notice += " and recovered " + std::to_string(rows) + (rows == 1 ? " entry" : " entries");
    }
    bool ok = false;
    if (single_int(db, "PRAGMA user_version", &ok) < 1 && ok) db.exec("PRAGMA user_version = 1");
    db = Database{};
    if (check.copy) pb_base::finish_recovery(check.file);
    if (!check.notice.empty()) pb_base::log_line(check.notice);
}

}  // namespace pb_services
