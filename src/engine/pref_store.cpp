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
#include "platform/log.h"

namespace pb_engine {

namespace fs = std::filesystem;

namespace {

using RowMap = PrefRows;

std::string errno_text(int error) { return std::error_code(error, std::generic_category()).message(); }

// SQLite gives new -wal and -shm files the mode of the database file, so this covers all three.
void prepare_file(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;  // opening the database reports the reason
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        if ((st.st_mode & 077) != 0) (void)::fchmod(fd, st.st_mode & 0700);
        // Companions left behind while the file was read-only would keep it read-only.
        for (const char* suffix : {"-wal", "-shm"}) {
            const std::string companion = file.string() + suffix;
            struct stat cst {};
            if (::lstat(companion.c_str(), &cst) == 0 && S_ISREG(cst.st_mode) && (cst.st_mode & 0600) != 0600) {
                (void)::chmod(companion.c_str(), 0600);
            }
        }
    }
    ::close(fd);
}

void sync_dir(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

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

// Reads at most `limit` bytes; preference files are small and a huge file is not ours.
std::string read_file(const fs::path& path, std::size_t limit = std::size_t{64} << 20) {
    std::string data;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return data;
    std::array<char, 65536> buffer{};
    while (data.size() < limit) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        data.append(buffer.data(), static_cast<std::size_t>(n));
    }
    ::close(fd);
    return data;
}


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
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &select, nullptr) == SQLITE_OK) {
            int rc = SQLITE_ROW;
            while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
                if (sqlite3_column_type(select, 0) != SQLITE_TEXT || sqlite3_column_type(select, 1) != SQLITE_INTEGER) continue;
                const std::int64_t value = sqlite3_column_int64(select, 1);
                if (value < INT32_MIN || value > INT32_MAX) continue;
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
                const int size = sqlite3_column_bytes(select, 0);
                out->emplace(std::string(text != nullptr ? text : "", static_cast<std::size_t>(size)),
                             static_cast<std::int32_t>(value));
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
    if (!complete || always_scan_bytes) rows.merge(salvage_rows(read_file(file), read_file(fs::path(file.string() + "-wal"))));
    return rows;
}

// Moves the damaged file and its companions to <file>.damaged-YYYYMMDD-HHMMSS[-N].
bool move_aside(const fs::path& file, fs::path* aside, std::string* why) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::array<char, 32> stamp{};
    std::strftime(stamp.data(), stamp.size(), "%Y%m%d-%H%M%S", &local);
    const std::string base = file.string() + ".damaged-" + stamp.data();
    std::string target = base;
    std::error_code ec;
    for (int n = 2; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n) {
        if (n > 1000) {
            *why = "too many damaged copies already";
            return false;
        }
        target = base + "-" + std::to_string(n);
    }
    if (std::rename(file.c_str(), target.c_str()) != 0) {
        *why = errno_text(errno);
        return false;
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::string from = file.string() + suffix;
        if (!fs::exists(from, ec)) continue;
        // A log left beside a fresh file would be replayed into it.
        if (std::rename(from.c_str(), (target + suffix).c_str()) != 0 && ::unlink(from.c_str()) != 0) {
            *why = "cannot move " + from + ": " + errno_text(errno);
            (void)std::rename(target.c_str(), file.c_str());
            return false;
        }
    }
    sync_dir(file.parent_path());
    *aside = target;
    return true;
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
        prepare_file(file);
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
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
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
        if (rc == SQLITE_ROW && verdict != "ok") return fail(SQLITE_CORRUPT, "integrity check: " + verdict);
        if (rc != SQLITE_ROW) return fail(rc, verdict);

        rc = sqlite3_exec(db,
                          "CREATE TABLE IF NOT EXISTS prefs("
                          " key TEXT PRIMARY KEY NOT NULL,"
                          " value INTEGER NOT NULL CHECK (value BETWEEN -2147483648 AND 2147483647)"
                          ") STRICT",
                          nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc, sqlite_why(db, rc));

        const std::pair<sqlite3_stmt**, const char*> statements[] = {
            {&database->upsert_,
             "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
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
        rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &select, nullptr);
        if (rc != SQLITE_OK) return fail(rc, sqlite_why(db, rc));
        while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
            const int size = sqlite3_column_bytes(select, 0);
            out.rows.insert_or_assign(std::string(text != nullptr ? text : "", static_cast<std::size_t>(size)),
                                      static_cast<std::int32_t>(sqlite3_column_int(select, 1)));
        }
        sqlite3_finalize(select);
        if (rc != SQLITE_DONE) {
            out.rows.clear();
            return fail(rc, sqlite_why(db, rc));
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
    PrefDatabase::Opened opened = PrefDatabase::open(file_);
    if (opened.health == PrefDatabase::Health::ready) {
        merge_from_disk(opened.rows);
        connection_ = std::move(opened.database);
        if (!unsaved_.empty() && !save_unsaved(&why)) {
            return "Could not save " + count_text(unsaved_.size()) + " (" + why + "); keeping them in memory";
        }
        return {};
    }
    if (opened.health == PrefDatabase::Health::unwritable) {
        if (first) merge_from_disk(salvage(file_, false));
        return "Saved data in " + dir_.string() + " cannot be written (" + opened.why +
               "); changes will last only until the game closes";
    }

    const RowMap recovered = salvage(file_, true);
    fs::path aside;
    if (!move_aside(file_, &aside, &why)) {
        merge_from_disk(recovered);
        return "Saved data was damaged and could not be kept aside (" + why + "); recovered " +
               count_text(recovered.size()) + " until the game closes";
    }
    // The recovered rows now live only in memory until the fresh file holds them.
    for (const auto& [key, value] : recovered) {
        if (unsaved_.contains(key)) continue;
        values_.insert_or_assign(key, value);
        unsaved_.insert(key);
    }
    const std::string head =
        "Saved data was damaged; kept it aside as " + aside.string() + " and recovered " + count_text(recovered.size());
    PrefDatabase::Opened fresh = PrefDatabase::open(file_);
    if (fresh.health != PrefDatabase::Health::ready) return head + ", but cannot save them now (" + fresh.why + ")";
    connection_ = std::move(fresh.database);
    if (!save_unsaved(&why)) return head + ", but cannot save them now (" + why + ")";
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
    if (connection_ == nullptr) {
        unsaved_.emplace(key);
        const std::string line = attach(false);
        if (!line.empty()) report(line);
        return;
    }
    std::string why;
    if (unsaved_.empty()) {
        if (connection_->upsert(key, value, &why)) return;
        unsaved_.emplace(key);
    } else {
        unsaved_.emplace(key);
        if (save_unsaved(&why)) return;
    }
    if (connection_->found_damage()) connection_.reset();
    report("Could not save setting " + std::string(key) + " (" + why + "); keeping it in memory");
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
