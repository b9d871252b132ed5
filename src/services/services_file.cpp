#include "services/services_file.h"

#include <sqlite3.h>

#include <cctype>
#include <system_error>

#include "engine/data_dir.h"
#include "engine/store_files.h"
#include "platform/log.h"

namespace pb_services {

namespace fs = std::filesystem;

namespace {

// The tables the games service and the reminders keep. A file marked complete (user_version 1)
// that lacks one of them has lost it.
constexpr const char* known_tables[] = {"games_scores", "games_achievements", "notification_channels",
                                        "scheduled_notifications"};

std::string one_line(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

std::string file_uri(const fs::path& path) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string uri = "file:";
    for (const char c : path.string()) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) != 0 || c == '/' || c == '.' || c == '_' || c == '-') {
            uri += c;
        } else {
            uri += '%';
            uri += hex[u >> 4];
            uri += hex[u & 15];
        }
    }
    return uri + "?mode=ro";
}

// Runs a query of one integer; `ok` false when it could not.
std::int64_t single_int(sqlite3* db, const char* sql, bool* ok) {
    sqlite3_stmt* stmt = nullptr;
    std::int64_t value = 0;
    *ok = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW;
    if (*ok) value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return value;
}

// What is wrong with an existing file; empty when nothing is.
std::string damage_of(const fs::path& file) {
    if (std::string seen = pb_engine::damage_seen_in_bytes(file); !seen.empty()) return seen;
    sqlite3* db = nullptr;
    std::string why;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
        why = db != nullptr ? sqlite3_errmsg(db) : "cannot be opened";
        const int rc = db != nullptr ? sqlite3_errcode(db) : SQLITE_CANTOPEN;
        sqlite3_close_v2(db);
        // Only what damage looks like; a file that cannot be opened for other reasons is the services' to report.
        return (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB) ? why : std::string{};
    }
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(check);
    if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        const std::string verdict = text != nullptr ? text : "";
        if (verdict != "ok") why = "integrity check: " + one_line(verdict);
    } else if ((rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB) {
        why = sqlite3_errmsg(db);
    }
    sqlite3_finalize(check);
    bool ok = false;
    if (why.empty() && single_int(db, "PRAGMA user_version", &ok) >= 1 && ok) {
        for (const char* table : known_tables) {
            sqlite3_stmt* q = nullptr;
            sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = ?1", -1, &q, nullptr);
            sqlite3_bind_text(q, 1, table, -1, SQLITE_STATIC);
            const bool present = sqlite3_step(q) == SQLITE_ROW && sqlite3_column_int(q, 0) == 1;
            sqlite3_finalize(q);
            if (!present) {
                why = std::string("the table ") + table + " is missing";
                break;
            }
        }
    }
    // A damaged file stays as it was found for the copy kept aside.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(db);
    return why;
}

bool empty_store(const fs::path& fresh, std::string* why) {
    pb_engine::prepare_private_file(fresh);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(fresh.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    // Writing the header makes it a database file rather than an empty one.
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA user_version = 0; VACUUM", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) *why = db != nullptr ? sqlite3_errmsg(db) : "cannot be created";
    sqlite3_close_v2(db);
    return rc == SQLITE_OK;
}

constexpr const char* who = "Scores and reminders";

}  // namespace

ServicesFile check_services_file(const fs::path& file) {
    ServicesFile out;
    out.file = file;
    if (file.empty()) return out;
    std::string why;
    if (!pb_engine::make_private_dirs(file.parent_path(), &why)) return out;  // the services say they cannot keep data
    if (auto copy = pb_engine::interrupted_recovery(file)) {
        if (pb_engine::replace_store(file, empty_store, &why, true)) {
            out.copy = copy;
            out.notice = std::string(who) + " were damaged; finished their recovery from " + copy->string();
        } else {
            out.notice = std::string(who) + " were damaged and their recovery could not be finished (" + why + ")";
        }
        return out;
    }
    std::error_code ec;
    if (!fs::exists(file, ec) && !fs::is_symlink(file, ec)) {
        if (!pb_engine::replace_store(file, empty_store, &why)) pb::debug_log("services: cannot create " + file.string() + " (" + why + ")");
        return out;
    }
    pb_engine::prepare_private_file(file);  // files of older versions were made 0644
    const std::string damage = damage_of(file);
    if (damage.empty()) return out;
    const auto aside = pb_engine::keep_aside(file, &why);
    if (!aside) {
        out.notice = std::string(who) + " were damaged (" + damage + ") and could not be kept aside (" + why +
                     "); they start empty for this run";
        // Left in place for a later start, which tries again; this run keeps them in memory.
        out.file.clear();
        return out;
    }
    if (!pb_engine::replace_store(file, empty_store, &why, true)) {
        out.notice = std::string(who) + " were damaged (" + damage + "); kept them aside as " + aside->string() +
                     ", but cannot write a new file (" + why + ")";
        out.file.clear();
        return out;
    }
    out.copy = aside;
    out.notice = std::string(who) + " were damaged (" + damage + "); kept them aside as " + aside->string();
    return out;
}

void finish_services_file(ServicesFile& check) {
    if (check.file.empty()) return;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(check.file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_URI,
                        nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return;
    }
    sqlite3_busy_timeout(db, 2000);
    if (check.copy) {
        std::int64_t rows = 0;
        sqlite3_stmt* attach = nullptr;
        sqlite3_prepare_v2(db, "ATTACH DATABASE ?1 AS kept", -1, &attach, nullptr);
        const std::string uri = file_uri(*check.copy);
        sqlite3_bind_text(attach, 1, uri.c_str(), -1, SQLITE_TRANSIENT);
        const bool attached = sqlite3_step(attach) == SQLITE_DONE;
        sqlite3_finalize(attach);
        for (const char* table : known_tables) {
            if (!attached) break;
            // Table names are this file's own constants; no text from the damaged file reaches SQL.
            const std::string sql = std::string("INSERT OR IGNORE INTO main.") + table + " SELECT * FROM kept." + table;
            if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) rows += sqlite3_changes(db);
        }
        if (attached) sqlite3_exec(db, "DETACH DATABASE kept", nullptr, nullptr, nullptr);
        check.notice += " and recovered " + std::to_string(rows) + (rows == 1 ? " entry" : " entries");
    }
    bool ok = false;
    if (single_int(db, "PRAGMA user_version", &ok) < 1 && ok) sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    if (check.copy) pb_engine::finish_recovery(check.file);
    if (!check.notice.empty()) pb::debug_log(check.notice);
}

}  // namespace pb_services
