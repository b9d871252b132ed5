#include "engine/pref_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/pref_salvage.h"
#include "engine/store_files.h"
#include "platform/log.h"

namespace pb_engine {

namespace fs = std::filesystem;

namespace {

using RowMap = PrefRows;

std::string errno_text(int error) { return std::error_code(error, std::generic_category()).message(); }

bool is_damage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string sqlite_why(sqlite3* db, int rc) {
    std::string why = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const int primary = rc & 0xff;
    // SQLite's own words for I/O failures ("disk I/O error") hide the cause the player can act on.
    if (db != nullptr && (primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN)) {
        const int error = sqlite3_system_errno(db);
        if (error != 0) why += ": " + errno_text(error);
    }
    return why;
}

std::string count_text(std::size_t n) { return std::to_string(n) + (n == 1 ? " value" : " values"); }

// ---- reading through SQLite ------------------------------------------------------------------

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
    return uri;
}

// Every row SQLite can still hand over; returns whether it read the table to the end.
bool read_rows_read_only(const fs::path& file, RowMap* out) {
    sqlite3* db = nullptr;
    const std::string uri = file_uri(file);
    bool complete = false;
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* select = nullptr;
        // Rows of a store from before the check column have nothing to check.
        const bool checked = sqlite3_prepare_v2(db, "SELECT key, value, crc FROM prefs", -1, &select, nullptr) == SQLITE_OK;
        if (checked || sqlite3_prepare_v2(db, "SELECT key, value, 0 FROM prefs", -1, &select, nullptr) == SQLITE_OK) {
            int rc = SQLITE_ROW;
            while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
                if (sqlite3_column_type(select, 0) != SQLITE_TEXT || sqlite3_column_type(select, 1) != SQLITE_INTEGER) continue;
                const std::int64_t value = sqlite3_column_int64(select, 1);
                if (value < INT32_MIN || value > INT32_MAX) continue;
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
                const int size = sqlite3_column_bytes(select, 0);
                std::string key(text != nullptr ? text : "", static_cast<std::size_t>(size));
                if (checked && sqlite3_column_int64(select, 2) != pref_row_check(key, static_cast<std::int32_t>(value)))
                    continue;
                out->emplace(std::move(key), static_cast<std::int32_t>(value));
            }
            complete = rc == SQLITE_DONE;
        }
        sqlite3_finalize(select);
    }
    sqlite3_close_v2(db);
    return complete;
}

// What SQLite reads wins; the page scan only fills in what it could not reach.
RowMap salvage(const fs::path& file, bool always_scan_bytes) {
    RowMap rows;
    const bool complete = read_rows_read_only(file, &rows);
    if (!complete || always_scan_bytes) rows.merge(salvage_rows(read_file_bytes(file), read_file_bytes(fs::path(file.string() + "-wal"))));
    return rows;
}

constexpr const char* table_sql =
    "CREATE TABLE prefs("
    " key TEXT PRIMARY KEY NOT NULL,"
    " value INTEGER NOT NULL CHECK (value BETWEEN -2147483648 AND 2147483647),"
    " crc INTEGER NOT NULL"
    ") STRICT";

// Columns of the prefs table: 0 when there is none (or `rc` says why not).
int column_count(sqlite3* db, int* rc) {
    sqlite3_stmt* info = nullptr;
    *rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM pragma_table_info('prefs')", -1, &info, nullptr);
    int count = 0;
    if (*rc == SQLITE_OK && (*rc = sqlite3_step(info)) == SQLITE_ROW) {
        count = sqlite3_column_int(info, 0);
        *rc = SQLITE_OK;
    }
    sqlite3_finalize(info);
    return count;
}

bool add_checks(sqlite3* db, int* rc) {
    std::vector<std::pair<std::string, std::int32_t>> rows;
    sqlite3_stmt* select = nullptr;
    *rc = sqlite3_exec(db, "BEGIN IMMEDIATE; ALTER TABLE prefs ADD COLUMN crc INTEGER NOT NULL DEFAULT 0", nullptr, nullptr,
                       nullptr);
    if (*rc == SQLITE_OK) *rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &select, nullptr);
    while (*rc == SQLITE_OK && sqlite3_step(select) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        rows.emplace_back(std::string(text != nullptr ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(select, 0))),
                          sqlite3_column_int(select, 1));
    }
    sqlite3_finalize(select);
    sqlite3_stmt* update = nullptr;
    if (*rc == SQLITE_OK) *rc = sqlite3_prepare_v2(db, "UPDATE prefs SET crc = ?2 WHERE key = ?1", -1, &update, nullptr);
    for (const auto& [key, value] : rows) {
        if (*rc != SQLITE_OK) break;
        sqlite3_bind_text(update, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int64(update, 2, pref_row_check(key, value));
        *rc = sqlite3_step(update) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
        sqlite3_reset(update);
    }
    sqlite3_finalize(update);
    if (*rc == SQLITE_OK) *rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (*rc != SQLITE_OK) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return *rc == SQLITE_OK;
}

// A complete store holding `rows`, written with a rollback journal so that the one file is all of it
// when it is renamed into place.
bool build_store(const fs::path& fresh, const RowMap& rows, std::string* why) {
    prepare_private_file(fresh);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(fresh.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    sqlite3_stmt* insert = nullptr;
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA secure_delete=ON", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, table_sql, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, "INSERT INTO prefs(key, value, crc) VALUES(?1, ?2, ?3)", -1, &insert, nullptr);
    for (const auto& [key, value] : rows) {
        if (rc != SQLITE_OK) break;
        sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(insert, 2, value);
        sqlite3_bind_int64(insert, 3, pref_row_check(key, value));
        rc = sqlite3_step(insert) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) *why = sqlite_why(db, rc);
    sqlite3_close_v2(db);
    return rc == SQLITE_OK;
}

}  // namespace

// ---- the open database --------------------------------------------------------------------------

namespace detail {

class PrefDatabase {
public:
    enum class Health { ready, damaged, unwritable };

    PrefDatabase() = default;
    PrefDatabase(const PrefDatabase&) = delete;
    PrefDatabase& operator=(const PrefDatabase&) = delete;
    ~PrefDatabase() {
        for (sqlite3_stmt* statement : {upsert_, begin_, commit_, rollback_}) sqlite3_finalize(statement);
        // A file found damaged stays exactly as it was found.
        if (db_ != nullptr && !checkpoint_on_close_) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close_v2(db_);
    }

    struct Opened {
        Health health = Health::unwritable;
        std::unique_ptr<PrefDatabase> database;
        std::string why;
        RowMap rows;
    };

    static Opened open(const fs::path& file) {
        Opened out;
        auto database = std::make_unique<PrefDatabase>();
        auto fail = [&](int rc, std::string why) {
            out.health = is_damage(rc) ? Health::damaged : Health::unwritable;
            out.why = std::move(why);
            database->checkpoint_on_close_ = false;
            return std::move(out);
        };
        if (const std::string seen = damage_seen_in_bytes(file); !seen.empty()) return fail(SQLITE_CORRUPT, seen);
        prepare_private_file(file);
        sqlite3*& db = database->db_;
        int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                                 nullptr);
        if (rc != SQLITE_OK) return fail(rc, sqlite_why(db, rc));
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 2000);
        if (sqlite3_db_readonly(db, "main") == 1) return fail(SQLITE_READONLY, "the file is read-only");

        // synchronous=FULL: each commit syncs the log, so a write that returned survives a power cut
        // too. Measured here at about 0.2 ms a write (NORMAL: about 0.02 ms), far inside the 2 ms a
        // write may take, so the stronger setting costs nothing the player can see.
        // secure_delete zeroes freed space, so the page scan of a damaged file finds no stale rows.
        for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA secure_delete=ON"}) {
            rc = sqlite3_exec(db, pragma, nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) return fail(rc, sqlite_why(db, rc));
        }

        sqlite3_stmt* check = nullptr;
        // The full check, not the quick one: it also finds an index that no longer matches its rows.
        // With 300 keys an open takes 444 us against 396 us with the quick check (bench/pref_bench).
        rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
        if (rc != SQLITE_OK) return fail(rc, sqlite_why(db, rc));
        rc = sqlite3_step(check);
        std::string verdict;
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            verdict = text != nullptr ? text : "";
        } else {
            verdict = sqlite_why(db, rc);
        }
        sqlite3_finalize(check);
        // The verdict lists one problem a line; the player's notice is one line.
        for (std::size_t at = verdict.find('\n'); at != std::string::npos; at = verdict.find('\n', at)) verdict.replace(at, 1, "; ");
        if (rc == SQLITE_ROW && verdict != "ok") return fail(SQLITE_CORRUPT, "integrity check: " + verdict);
        if (rc != SQLITE_ROW) return fail(rc, verdict);

        // Every store is created with its table (see build_store), so a file without one lost it.
        switch (column_count(db, &rc)) {
            case 0:
                if (rc != SQLITE_OK) return fail(rc, sqlite_why(db, rc));
                return fail(SQLITE_CORRUPT, "the table of saved values is missing");
            case 2:  // a store from before the check column: every row gets its check once
                if (!add_checks(db, &rc)) return fail(rc, sqlite_why(db, rc));
                break;
            case 3: break;
            default: return fail(SQLITE_CORRUPT, "the table of saved values has another shape");
        }

        const std::pair<sqlite3_stmt**, const char*> statements[] = {
            {&database->upsert_,
             "INSERT INTO prefs(key, value, crc) VALUES(?1, ?2, ?3)"
             " ON CONFLICT(key) DO UPDATE SET value = excluded.value, crc = excluded.crc"},
            {&database->begin_, "BEGIN IMMEDIATE"},
            {&database->commit_, "COMMIT"},
            {&database->rollback_, "ROLLBACK"},
        };
        for (const auto& [statement, sql] : statements) {
            rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
            // A prefs table of another shape is not ours to write into.
            if (rc == SQLITE_ERROR) rc = SQLITE_CORRUPT;
            if (rc != SQLITE_OK) return fail(rc, sqlite_why(db, rc));
        }

        sqlite3_stmt* select = nullptr;
        rc = sqlite3_prepare_v2(db, "SELECT key, value, crc FROM prefs", -1, &select, nullptr);
        if (rc != SQLITE_OK) return fail(rc, sqlite_why(db, rc));
        std::size_t failing = 0;
        while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
            const int size = sqlite3_column_bytes(select, 0);
            std::string key(text != nullptr ? text : "", static_cast<std::size_t>(size));
            const auto value = static_cast<std::int32_t>(sqlite3_column_int(select, 1));
            if (sqlite3_column_int64(select, 2) != pref_row_check(key, value)) {
                ++failing;
                continue;
            }
            out.rows.insert_or_assign(std::move(key), value);
        }
        sqlite3_finalize(select);
        if (rc != SQLITE_DONE) {
            out.rows.clear();
            return fail(rc, sqlite_why(db, rc));
        }
        // A value changed on disk is no value the game wrote: the store is not trusted as a whole.
        if (failing > 0) {
            out.rows.clear();
            return fail(SQLITE_CORRUPT, count_text(failing) + " changed on disk since written");
        }
        out.health = Health::ready;
        out.database = std::move(database);
        return out;
    }

    bool upsert(std::string_view key, std::int32_t value, std::string* why) {
        if (key.size() > static_cast<std::size_t>(INT_MAX)) {
            *why = "the key is too long";
            return false;
        }
        // A null pointer would bind NULL rather than the empty key.
        const char* bytes = key.data() != nullptr ? key.data() : "";
        sqlite3_bind_text(upsert_, 1, bytes, static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert_, 2, value);
        sqlite3_bind_int64(upsert_, 3, pref_row_check(key, value));
        return finish(upsert_, why);
    }

    bool begin(std::string* why) { return finish(begin_, why); }
    bool commit(std::string* why) { return finish(commit_, why); }
    void rollback() {
        if (sqlite3_get_autocommit(db_) == 0) {
            std::string ignored;
            (void)finish(rollback_, &ignored);
        }
    }

    // Set after a write found the file damaged: the store then reopens it and sets it aside.
    [[nodiscard]] bool found_damage() const noexcept { return found_damage_; }

private:
    bool finish(sqlite3_stmt* statement, std::string* why) {
        const int rc = sqlite3_step(statement);
        const bool ok = rc == SQLITE_DONE;
        if (!ok) {
            *why = sqlite_why(db_, rc);
            if (is_damage(rc)) found_damage_ = true;
        }
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return ok;
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    bool checkpoint_on_close_ = true;
    bool found_damage_ = false;
};

}  // namespace detail

using detail::PrefDatabase;

// ---- the store ----------------------------------------------------------------------------------

SqlitePrefStore::SqlitePrefStore(fs::path data_dir) : dir_(std::move(data_dir)), file_(dir_ / file_name) {}

SqlitePrefStore::~SqlitePrefStore() {
    if (connection_ == nullptr || unsaved_.empty()) return;
    std::string why;
    if (!save_unsaved(&why)) pb::debug_log(count_text(unsaved_.size()) + " could not be saved (" + why + ")");
}

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::open(const fs::path& data_dir, std::string* notice) {
    std::unique_ptr<SqlitePrefStore> store(new SqlitePrefStore(data_dir));
    const std::string line = store->attach(true);
    if (!line.empty()) pb::debug_log(line);
    if (notice != nullptr) *notice = line;
    return store;
}

std::string SqlitePrefStore::attach(bool first) {
    std::string why;
    if (!make_private_dirs(dir_, &why)) {
        return "Saved data cannot be kept in " + dir_.string() + " (" + why +
               "); changes will last only until the game closes";
    }
    auto unwritable = [&](const std::string& reason) {
        return "Saved data in " + dir_.string() + " cannot be written (" + reason +
               "); changes will last only until the game closes";
    };
    // Values first reach the disk in a new file only: a file that exists is never empty by our hand.
    auto fill = [](const RowMap& rows) {
        return [&rows](const fs::path& fresh, std::string* reason) { return build_store(fresh, rows, reason); };
    };

    std::string head;
    if (const auto copy = interrupted_recovery(file_)) {
        // A kill stopped a recovery after the damaged file was kept: finish it from that copy.
        const RowMap recovered = salvage(*copy, true);
        if (!replace_store(file_, fill(recovered), &why)) {
            merge_from_disk(recovered);
            return "Saved data was damaged and its recovery could not be finished (" + why + "); recovered " +
                   count_text(recovered.size()) + " from " + copy->string() + " until the game closes";
        }
        head = "Saved data was damaged; finished its recovery from " + copy->string() + " and recovered " +
               count_text(recovered.size());
    } else if (std::error_code ec; !fs::exists(file_, ec) && !fs::is_symlink(file_, ec)) {
        if (!replace_store(file_, fill({}), &why)) return unwritable(why);
    }

    PrefDatabase::Opened opened = PrefDatabase::open(file_);
    if (opened.health == PrefDatabase::Health::ready) {
        merge_from_disk(opened.rows);
        connection_ = std::move(opened.database);
        if (!unsaved_.empty() && !save_unsaved(&why)) {
            return (head.empty() ? "" : head + "; ") + "Could not save " + count_text(unsaved_.size()) + " (" + why +
                   "); keeping them in memory";
        }
        return head;
    }
    if (opened.health == PrefDatabase::Health::unwritable) {
        if (first) merge_from_disk(salvage(file_, false));
        return unwritable(opened.why);
    }

    const RowMap recovered = salvage(file_, true);
    const auto aside = keep_aside(file_, &why);
    if (!aside) {
        merge_from_disk(recovered);
        return "Saved data was damaged (" + opened.why + ") and could not be kept aside (" + why + "); recovered " +
               count_text(recovered.size()) + " until the game closes";
    }
    merge_from_disk(recovered);
    head = "Saved data was damaged (" + opened.why + "); kept it aside as " + aside->string() + " and recovered " +
           count_text(recovered.size());
    if (!replace_store(file_, fill(recovered), &why)) {
        // In memory only until a later write manages to save them.
        for (const auto& [key, value] : recovered) unsaved_.insert(key);
        return head + ", but cannot save them now (" + why + ")";
    }
    PrefDatabase::Opened fresh = PrefDatabase::open(file_);
    if (fresh.health != PrefDatabase::Health::ready) return head + ", but cannot save them now (" + fresh.why + ")";
    merge_from_disk(fresh.rows);
    connection_ = std::move(fresh.database);
    if (!unsaved_.empty() && !save_unsaved(&why)) return head + ", but cannot save them now (" + why + ")";
    return head;
}

void SqlitePrefStore::merge_from_disk(const RowMap& rows) {
    for (const auto& [key, value] : rows) {
        if (!unsaved_.contains(key)) values_.insert_or_assign(key, value);
    }
}

bool SqlitePrefStore::save_unsaved(std::string* why) {
    PrefDatabase& database = *connection_;
    const bool batch = unsaved_.size() > 1;
    if (batch && !database.begin(why)) return false;
    for (const std::string& key : unsaved_) {
        if (!database.upsert(key, values_.find(key)->second, why)) {
            database.rollback();
            return false;
        }
    }
    if (batch && !database.commit(why)) {
        database.rollback();
        return false;
    }
    unsaved_.clear();
    return true;
}

std::int32_t SqlitePrefStore::get_int(std::string_view key) const { return get_int(key, 0); }

std::int32_t SqlitePrefStore::get_int(std::string_view key, std::int32_t fallback) const {
    const auto it = values_.find(key);
    return it != values_.end() ? it->second : fallback;
}

bool SqlitePrefStore::has_key(std::string_view key) const { return values_.contains(key); }

void SqlitePrefStore::set_int(std::string_view key, std::int32_t value) {
    if (auto it = values_.find(key); it != values_.end()) {
        it->second = value;
    } else {
        values_.emplace(std::string(key), value);
    }
    // One line per burst of failed writes (a full disk fails every write until space comes back).
    if (connection_ == nullptr) {
        unsaved_.emplace(key);
        const std::string line = attach(false);
        const bool saved = all_saved();
        if (!line.empty() && (saved || !failing_)) report(line);
        failing_ = !saved;
        return;
    }
    std::string why;
    bool saved = false;
    if (unsaved_.empty()) {
        saved = connection_->upsert(key, value, &why);
        if (!saved) unsaved_.emplace(key);
    } else {
        unsaved_.emplace(key);
        saved = save_unsaved(&why);
    }
    if (saved) {
        failing_ = false;
        return;
    }
    if (connection_->found_damage()) connection_.reset();
    if (!failing_) report("Could not save setting " + std::string(key) + " (" + why + "); keeping it in memory");
    failing_ = true;
}

void SqlitePrefStore::set_error_handler(std::function<void(const std::string&)> handler) {
    on_error_ = std::move(handler);
}

void SqlitePrefStore::report(const std::string& line) {
    pb::debug_log(line);
    if (!on_error_) return;
    try {
        on_error_(line);
    } catch (...) {
        // The value is already kept; a failing notice must not turn a lost write into a crash.
        pb::debug_log("The save-error handler threw");
    }
}

}  // namespace pb_engine
