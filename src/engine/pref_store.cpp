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

#include "platform/log.h"

namespace pb_engine {

namespace fs = std::filesystem;

namespace {

using RowMap = std::map<std::string, std::int32_t, std::less<>>;

std::string errno_text(int error) { return std::error_code(error, std::generic_category()).message(); }

// Creates missing components with mode 0700: the data directory holds the player's own files.
bool make_dirs(const fs::path& dir, std::string* why) {
    if (dir.empty()) {
        *why = "no data directory was given";
        return false;
    }
    fs::path partial;
    for (const fs::path& part : dir) {
        partial /= part;
        if (part.empty() || ::mkdir(partial.c_str(), 0700) == 0 || errno == EEXIST) continue;
        *why = "cannot create " + partial.string() + ": " + errno_text(errno);
        return false;
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) {
        *why = "cannot reach " + dir.string() + ": " + errno_text(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *why = dir.string() + " is not a directory";
        return false;
    }
    return true;
}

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

// ---- reading a damaged file byte by byte ----------------------------------------------------
// When SQLite cannot read the file (a smashed header, a broken schema page) the rows may still sit
// intact in the table's leaf pages and in the write-ahead log.

std::uint32_t be16(const unsigned char* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }
std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::uint32_t le32(const unsigned char* p) {
    return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

bool valid_page_size(std::uint32_t size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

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

// A SQLite varint: up to 9 bytes, big-endian, 7 bits a byte, all 8 bits of the ninth.
bool read_varint(const unsigned char* p, const unsigned char* end, std::uint64_t* value, const unsigned char** next) {
    std::uint64_t v = 0;
    for (int i = 0; i < 9; ++i) {
        if (p + i >= end) return false;
        if (i == 8) {
            v = (v << 8) | p[i];
            *value = v;
            *next = p + 9;
            return true;
        }
        v = (v << 7) | (p[i] & 0x7f);
        if ((p[i] & 0x80) == 0) {
            *value = v;
            *next = p + i + 1;
            return true;
        }
    }
    return false;
}

int serial_int_size(std::uint64_t type) {
    switch (type) {
        case 1: return 1;
        case 2: return 2;
        case 3: return 3;
        case 4: return 4;
        case 5: return 6;
        case 6: return 8;
        case 8:
        case 9: return 0;
        default: return -1;
    }
}

// One table leaf page. All of its cells must read as (text, 32-bit integer) records, else the page is
// taken for something else and left out: a wrong value is worse than a missing one.
void scan_leaf(const unsigned char* page, std::size_t usable, RowMap* out) {
    if (usable < 8 || page[0] != 0x0d) return;
    const std::size_t cells = be16(page + 3);
    const std::size_t pointers_end = 8 + 2 * cells;
    if (cells == 0 || pointers_end > usable) return;
    const std::size_t max_local = usable - 35;
    const unsigned char* end = page + usable;
    RowMap found;
    for (std::size_t i = 0; i < cells; ++i) {
        const std::size_t offset = be16(page + 8 + 2 * i);
        if (offset < pointers_end || offset >= usable) return;
        const unsigned char* p = page + offset;
        std::uint64_t payload = 0;
        std::uint64_t rowid = 0;
        if (!read_varint(p, end, &payload, &p) || !read_varint(p, end, &rowid, &p)) return;
        if (payload > max_local) continue;  // a long key spilling to overflow pages: not worth chasing
        if (payload > static_cast<std::uint64_t>(end - p)) return;
        const unsigned char* record = p;
        const unsigned char* record_end = p + payload;
        std::uint64_t header_size = 0;
        std::uint64_t key_type = 0;
        std::uint64_t value_type = 0;
        if (!read_varint(p, record_end, &header_size, &p) || !read_varint(p, record_end, &key_type, &p) ||
            !read_varint(p, record_end, &value_type, &p)) {
            return;
        }
        if (static_cast<std::uint64_t>(p - record) != header_size) return;
        const int value_size = serial_int_size(value_type);
        if (key_type < 13 || key_type % 2 == 0 || value_size < 0) return;
        const std::uint64_t key_size = (key_type - 13) / 2;
        if (header_size + key_size + static_cast<std::uint64_t>(value_size) != payload) return;
        std::string key(reinterpret_cast<const char*>(p), key_size);
        p += key_size;
        std::int64_t value = value_type == 9 ? 1 : 0;
        if (value_size > 0) {
            value = static_cast<std::int8_t>(p[0]);  // sign of the big-endian number
            for (int b = 1; b < value_size; ++b) value = static_cast<std::int64_t>(static_cast<std::uint64_t>(value) << 8) | p[b];
        }
        if (value < INT32_MIN || value > INT32_MAX) return;
        if (!found.emplace(std::move(key), static_cast<std::int32_t>(value)).second) return;
    }
    out->merge(found);
}

void wal_checksum(bool big_endian, const unsigned char* data, std::size_t size, std::uint32_t* s0, std::uint32_t* s1) {
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        const std::uint32_t x0 = big_endian ? be32(data + i) : le32(data + i);
        const std::uint32_t x1 = big_endian ? be32(data + i + 4) : le32(data + i + 4);
        *s0 += x0 + *s1;
        *s1 += x1 + *s0;
    }
}

// The newest committed image of each page in the write-ahead log.
std::map<std::uint32_t, const unsigned char*> committed_wal_pages(const std::string& wal, std::uint32_t* page_size) {
    std::map<std::uint32_t, const unsigned char*> committed;
    *page_size = 0;
    if (wal.size() < 32) return committed;
    const auto* w = reinterpret_cast<const unsigned char*>(wal.data());
    const std::uint32_t magic = be32(w);
    if ((magic & 0xfffffffe) != 0x377f0682 || be32(w + 4) != 3007000 || !valid_page_size(be32(w + 8))) return committed;
    const bool big_endian = (magic & 1) != 0;
    std::uint32_t s0 = 0;
    std::uint32_t s1 = 0;
    wal_checksum(big_endian, w, 24, &s0, &s1);
    if (s0 != be32(w + 24) || s1 != be32(w + 28)) return committed;
    const std::size_t size = be32(w + 8);
    std::map<std::uint32_t, const unsigned char*> pending;
    for (std::size_t offset = 32; offset + 24 + size <= wal.size(); offset += 24 + size) {
        const unsigned char* frame = w + offset;
        if (be32(frame + 8) != be32(w + 16) || be32(frame + 12) != be32(w + 20)) break;  // an older log
        wal_checksum(big_endian, frame, 8, &s0, &s1);
        wal_checksum(big_endian, frame + 24, size, &s0, &s1);
        if (s0 != be32(frame + 16) || s1 != be32(frame + 20)) break;
        pending[be32(frame)] = frame + 24;
        if (be32(frame + 4) != 0) {  // a commit frame: the transaction is whole
            for (const auto& [number, image] : pending) committed[number] = image;
            pending.clear();
        }
    }
    *page_size = static_cast<std::uint32_t>(size);
    return committed;
}

RowMap scan_file_bytes(const fs::path& file) {
    const std::string main = read_file(file);
    const std::string wal = read_file(fs::path(file.string() + "-wal"));
    std::uint32_t wal_page_size = 0;
    const auto wal_pages = committed_wal_pages(wal, &wal_page_size);
    const auto* m = reinterpret_cast<const unsigned char*>(main.data());
    const bool header_intact = main.size() >= 100 && std::memcmp(m, "SQLite format 3", 16) == 0;
    const std::size_t reserved = header_intact ? m[20] : 0;

    // The log knows the page size; without it, try every size and keep the one that reads most.
    std::vector<std::uint32_t> sizes;
    if (wal_page_size != 0) {
        sizes.push_back(wal_page_size);
    } else {
        if (header_intact) {
            const std::uint32_t stored = be16(m + 16) == 1 ? 65536 : be16(m + 16);
            if (valid_page_size(stored)) sizes.push_back(stored);
        }
        for (std::uint32_t s = 512; s <= 65536; s *= 2) sizes.push_back(s);
    }
    RowMap best;
    for (const std::uint32_t size : sizes) {
        if (size <= reserved + 35) continue;
        const std::size_t usable = size - reserved;
        std::map<std::uint32_t, const unsigned char*> pages;
        for (std::size_t i = 0; (i + 1) * size <= main.size(); ++i) pages[static_cast<std::uint32_t>(i + 1)] = m + i * size;
        if (size == wal_page_size) {
            for (const auto& [number, image] : wal_pages) pages[number] = image;
        }
        RowMap rows;
        for (const auto& [number, image] : pages) {
            if (number != 1) scan_leaf(image, usable, &rows);  // page 1 is the schema
        }
        if (rows.size() > best.size()) best = std::move(rows);
    }
    return best;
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
    if (!complete || always_scan_bytes) rows.merge(scan_file_bytes(file));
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
    if (!make_dirs(dir_, &why)) {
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

// ---- the data directory -----------------------------------------------------------------------

fs::path default_data_dir() {
    // Relative values are ignored, as the XDG base-directory rules ask.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return fs::path(xdg) / "pitchburst";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return fs::path(home) / ".local" / "share" / "pitchburst";
    }
    std::array<char, 4096> buffer{};
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] != '\0') {
        return fs::path(found->pw_dir) / ".local" / "share" / "pitchburst";
    }
    return fs::path("pitchburst-data");
}

std::optional<DataDirLock> DataDirLock::acquire(const fs::path& data_dir, std::string* why) {
    auto refuse = [&](std::string reason) -> std::optional<DataDirLock> {
        if (why != nullptr) *why = std::move(reason);
        return std::nullopt;
    };
    std::string reason;
    if (!make_dirs(data_dir, &reason)) return refuse("Cannot use data directory " + data_dir.string() + ": " + reason);
    const fs::path path = data_dir / "pitchburst.lock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // flock needs no write access: a read-only lock file will do, and in a read-only directory that
    // has none, so will the directory itself (every game there falls back the same way).
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT) fd = ::open(data_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return refuse("Cannot lock data directory " + data_dir.string() + ": " + errno_text(errno));
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return refuse("Another Pitchburst is already running with data directory " + data_dir.string());
        return refuse("Cannot lock data directory " + data_dir.string() + ": " + errno_text(error));
    }
    return DataDirLock(fd);
}

DataDirLock::DataDirLock(DataDirLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DataDirLock& DataDirLock::operator=(DataDirLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

// Closing the only descriptor of the open file releases the flock.
DataDirLock::~DataDirLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace pb_engine
