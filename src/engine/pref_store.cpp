#include "engine/pref_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/pref_salvage.h"
#include "base/sqlite_db.h"
#include "base/safe_files.h"
#include "base/store_files.h"
#include "platform/log.h"

namespace pb_engine {

namespace fs = std::filesystem;

namespace {

using RowMap = PrefRows;

// The cause named in a line of the store's ("... cannot be written (disk full); ..."): the words in
// its last brackets.
std::string cause_of_line(const std::string& line) {
    const auto close = line.rfind(')');
    const auto open = close == std::string::npos ? std::string::npos : line.rfind('(', close);
    return open == std::string::npos ? line : pb_base::write_cause(line.substr(open + 1, close - open - 1));
}
using pb_base::sqlite::Database;
using pb_base::sqlite::Statement;

// SQLite's codes, without its header: the store only tells damage from other failures.
constexpr int code_corrupt = 11;   // SQLITE_CORRUPT
constexpr int code_readonly = 8;   // SQLITE_READONLY

std::string count_text(std::size_t n) { return std::to_string(n) + (n == 1 ? " value" : " values"); }

// Opens the saved game's file: silent (the store tells), never through a symbolic link.
Database open_file(const fs::path& file, Database::Mode mode) { return Database(file, mode, "", false); }

// Every row SQLite can still hand over whose check holds; returns whether it read the table to the end.
bool read_rows_read_only(const fs::path& file, RowMap* out) {
    Database db = open_file(pb_base::sqlite::file_uri(file), Database::Mode::read_only);
    // Rows of a store from before the check column have nothing to check.
    Statement select = db.prepare("SELECT key, value, crc FROM prefs");
    const bool checked = select.ok();
    if (!checked) select = db.prepare("SELECT key, value, 0 FROM prefs");
    if (!select.ok()) return false;
    while (select.step()) {
        if (!select.column_is_text(0) || !select.column_is_integer(1)) continue;
        const std::int64_t value = select.column_int(1);
        if (value < INT32_MIN || value > INT32_MAX) continue;
        std::string key = select.column_text(0);
        if (checked && select.column_int(2) != pref_row_check(key, static_cast<std::int32_t>(value))) continue;
        out->emplace(std::move(key), static_cast<std::int32_t>(value));
    }
    return !select.failed();
}

// What SQLite reads wins; the page scan only fills in what it could not reach.
RowMap salvage(const fs::path& file, bool always_scan_bytes) {
    RowMap rows;
    const bool complete = read_rows_read_only(file, &rows);
    if (!complete || always_scan_bytes) rows.merge(salvage_rows(pb_base::read_file_bytes(file), pb_base::read_file_bytes(fs::path(file.string() + "-wal"))));
    return rows;
}

constexpr const char* table_sql =
    "CREATE TABLE prefs("
    " key TEXT PRIMARY KEY NOT NULL,"
    " value INTEGER NOT NULL CHECK (value BETWEEN -2147483648 AND 2147483647),"
    " crc INTEGER NOT NULL"
    ") STRICT";

// Columns of the prefs table: 0 when there is none (or the query failed: see `failed`).
int column_count(Database& db, bool* failed) {
    Statement info = db.prepare("SELECT count(*) FROM pragma_table_info('prefs')");
    const int count = info.step() ? static_cast<int>(info.column_int(0)) : 0;
    info.run();
    *failed = info.failed() || !info.ok();
    return count;
}

// The tables that are not the store's own, by name ("a, b"); empty when there are none. A prefs
// table with columns of other names counts as not its own.
std::string foreign_tables(Database& db) {
    std::string out;
    Statement tables = db.prepare(
        "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name");
    while (tables.step()) {
        const std::string name = tables.column_text(0);
        if (name == "prefs") continue;
        if (!out.empty()) out += ", ";
        out += name;
    }
    Statement columns = db.prepare("SELECT name FROM pragma_table_info('prefs') ORDER BY cid");
    std::string names;
    while (columns.step()) {
        if (!names.empty()) names += ',';
        names += columns.column_text(0);
    }
    if (!names.empty() && names != "key,value,crc" && names != "key,value") {
        if (!out.empty()) out += ", ";
        out += "prefs(" + names + ")";
    }
    return out;
}

// A store from before the check column: every row gets its check, in one transaction. On failure
// `rc` and `why` say why (taken before the rollback).
bool add_checks(Database& db, int* rc, std::string* why) {
    if (!db.exec("BEGIN IMMEDIATE")) return false;
    bool ok = db.exec("ALTER TABLE prefs ADD COLUMN crc INTEGER NOT NULL DEFAULT 0");
    std::vector<std::pair<std::string, std::int32_t>> rows;
    if (ok) {
        Statement select = db.prepare("SELECT key, value FROM prefs");
        while (select.step()) rows.emplace_back(select.column_text(0), static_cast<std::int32_t>(select.column_int(1)));
        ok = select.ok() && !select.failed();
    }
    Statement update = db.prepare("UPDATE prefs SET crc = ?2 WHERE key = ?1");
    for (const auto& [key, value] : rows) {
        if (!ok) break;
        ok = update.bind(1, key).bind(2, pref_row_check(key, value)).run();
        update.reset();
    }
    if (ok) ok = db.exec("COMMIT");
    if (!ok) {
        *rc = db.rc();
        *why = db.why();
        if (db.in_transaction()) db.exec("ROLLBACK");
    }
    return ok;
}

// A complete store holding `rows`, written with a rollback journal so that the one file is all of it
// when it is renamed into place.
bool build_store(const fs::path& fresh, const RowMap& rows, std::string* why) {
    pb_base::prepare_private_file(fresh);
    Database db = open_file(fresh, Database::Mode::read_write);
    bool ok = db.ok() && db.exec("PRAGMA journal_mode=DELETE") && db.exec("PRAGMA synchronous=FULL") &&
              db.exec("PRAGMA secure_delete=ON") && db.exec("BEGIN IMMEDIATE") && db.exec(table_sql);
    Statement insert = ok ? db.prepare("INSERT INTO prefs(key, value, crc) VALUES(?1, ?2, ?3)") : Statement{};
    for (const auto& [key, value] : rows) {
        if (!ok) break;
        ok = insert.bind(1, key).bind(2, value).bind(3, pref_row_check(key, value)).run();
        insert.reset();
    }
    if (ok) ok = db.exec("COMMIT");
    if (!ok) *why = db.ok() ? db.why() : db.error();
    return ok;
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
        // Statements go before their connection.
        upsert_ = {};
        begin_ = {};
        commit_ = {};
        rollback_ = {};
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
        Database& db = database->db_;
        auto fail = [&](int rc, std::string why) {
            out.health = pb_base::sqlite::is_damage(rc) ? Health::damaged : Health::unwritable;
            out.why = std::move(why);
            // A file found damaged stays exactly as it was found.
            db.keep_as_found();
            return std::move(out);
        };
        if (const std::string seen = pb_base::damage_seen_in_bytes(file); !seen.empty()) return fail(code_corrupt, seen);
        pb_base::prepare_private_file(file);
        db = open_file(file, Database::Mode::read_write_create);
        if (!db.ok()) return fail(db.rc(), db.error());
        if (db.read_only()) return fail(code_readonly, "the file is read-only");

        // synchronous=FULL: each commit syncs the log, so a write that returned survives a power cut
        // too. Measured here at about 0.2 ms a write (NORMAL: about 0.02 ms), far inside the 2 ms a
        // write may take, so the stronger setting costs nothing the player can see.
        // secure_delete zeroes freed space, so the page scan of a damaged file finds no stale rows.
        for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA secure_delete=ON"}) {
            if (!db.exec(pragma)) return fail(db.rc(), db.why());
        }

        // The full check, not the quick one: it also finds an index that no longer matches its rows.
        // With 300 keys an open takes 444 us against 396 us with the quick check (bench/pref_bench).
        Statement check = db.prepare("PRAGMA integrity_check");
        const bool answered = check.step();
        std::string verdict = answered ? check.column_text(0) : db.why();
        const int check_rc = check.rc();
        check.run();
        // The verdict lists one problem a line; the player's notice is one line.
        for (std::size_t at = verdict.find('\n'); at != std::string::npos; at = verdict.find('\n', at)) verdict.replace(at, 1, "; ");
        if (answered && verdict != "ok") return fail(code_corrupt, "integrity check: " + verdict);
        if (!answered) return fail(check_rc, verdict);

        // A database of another program is no saved game, however sound it is.
        if (const std::string others = foreign_tables(db); !others.empty())
            return fail(code_corrupt, "the file is another program's database, with tables " + others);

        // Every store is created with its table (see build_store), so a file without one lost it.
        bool failed = false;
        switch (column_count(db, &failed)) {
            case 0:
                if (failed) return fail(db.rc(), db.why());
                return fail(code_corrupt, "the table of saved values is missing");
            case 2: {  // a store from before the check column: every row gets its check once
                int rc = 0;
                std::string why;
                if (!add_checks(db, &rc, &why)) return fail(rc, why);
                break;
            }
            case 3: break;
            default: return fail(code_corrupt, "the table of saved values has another shape");
        }

        const std::pair<Statement*, const char*> statements[] = {
            {&database->upsert_,
             "INSERT INTO prefs(key, value, crc) VALUES(?1, ?2, ?3)"
             " ON CONFLICT(key) DO UPDATE SET value = excluded.value, crc = excluded.crc"},
            {&database->begin_, "BEGIN IMMEDIATE"},
            {&database->commit_, "COMMIT"},
            {&database->rollback_, "ROLLBACK"},
        };
        for (const auto& [statement, sql] : statements) {
            *statement = db.prepare_kept(sql);
            // A prefs table of another shape is not ours to write into.
            if (!statement->ok()) return fail((statement->rc() & 0xff) == 1 ? code_corrupt : statement->rc(), db.why());
        }

        Statement select = db.prepare("SELECT key, value, crc FROM prefs");
        if (!select.ok()) return fail(select.rc(), db.why());
        std::size_t failing = 0;
        while (select.step()) {
            std::string key = select.column_text(0);
            const auto value = static_cast<std::int32_t>(select.column_int(1));
            if (select.column_int(2) != pref_row_check(key, value)) {
                ++failing;
                continue;
            }
            out.rows.insert_or_assign(std::move(key), value);
        }
        if (select.failed()) {
            out.rows.clear();
            return fail(select.rc(), db.why());
        }
        // A value changed on disk is no value the game wrote: the store is not trusted as a whole.
        if (failing > 0) {
            out.rows.clear();
            return fail(code_corrupt, count_text(failing) + " changed on disk since written");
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
        upsert_.bind(1, key).bind(2, value).bind(3, pref_row_check(key, value));
        return finish(upsert_, why);
    }

    bool begin(std::string* why) { return finish(begin_, why); }
    bool commit(std::string* why) { return finish(commit_, why); }
    void rollback() {
        if (db_.in_transaction()) {
            std::string ignored;
            (void)finish(rollback_, &ignored);
        }
    }

    // Set after a write found the file damaged: the store then reopens it and sets it aside.
    [[nodiscard]] bool found_damage() const noexcept { return found_damage_; }

private:
    bool finish(Statement& statement, std::string* why) {
        const bool ok = statement.run();
        if (!ok) {
            *why = db_.why();
            if (pb_base::sqlite::is_damage(statement.rc())) found_damage_ = true;
        }
        statement.reset();
        return ok;
    }

    Database db_;
    Statement upsert_;
    Statement begin_;
    Statement commit_;
    Statement rollback_;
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
    // The player heard of a store that cannot be written now; the writes that fail for it say no more.
    if (!store->all_saved() || store->connection_ == nullptr) store->told_ = cause_of_line(line);
    if (notice != nullptr) *notice = line;
    return store;
}

std::string SqlitePrefStore::attach(bool first) {
    std::string why;
    if (!pb_base::make_private_dirs(dir_, &why)) {
        return "Saved data cannot be kept in " + dir_.string() + " (" + why +
               "); changes will last only until the game closes";
    }
    auto unwritable = [&](const std::string& reason) {
        return "Saved data in " + dir_.string() + " cannot be written (" + pb_base::write_cause(reason) +
               "); changes will last only until the game closes";
    };
    // Values first reach the disk in a new file only: a file that exists is never empty by our hand.
    auto fill = [](const RowMap& rows) {
        return [&rows](const fs::path& fresh, std::string* reason) { return build_store(fresh, rows, reason); };
    };

    std::string head;
    if (first) {
        // A link where a file of the store belongs is moved aside, never written through.
        std::string failed;
        const auto moved = pb_base::move_store_links_aside(file_, &failed);
        if (!failed.empty()) return unwritable(failed);
        if (!moved.empty()) head = "Saved data: " + pb_base::links_moved_text(moved) + "; a new file holds the saved game";
    }
    auto then = [&head](const std::string& line) { return head.empty() ? line : head + "; " + line; };
    if (const auto copy = pb_base::interrupted_recovery(file_)) {
        // A kill stopped a recovery after the damaged file was kept: finish it from that copy.
        const RowMap recovered = salvage(*copy, true);
        if (!pb_base::replace_store(file_, fill(recovered), &why)) {
            merge_from_disk(recovered);
            return then("Saved data was damaged and its recovery could not be finished (" + why + "); recovered " +
                        count_text(recovered.size()) + " from " + copy->string() + " until the game closes");
        }
        head = then("Saved data was damaged; finished its recovery from " + copy->string() + " and recovered " +
                    count_text(recovered.size()));
    } else if (std::error_code ec; !fs::exists(file_, ec) && !fs::is_symlink(file_, ec)) {
        if (!pb_base::replace_store(file_, fill({}), &why)) return then(unwritable(why));
    }

    PrefDatabase::Opened opened = PrefDatabase::open(file_);
    if (opened.health == PrefDatabase::Health::ready) {
        merge_from_disk(opened.rows);
        connection_ = std::move(opened.database);
        if (!unsaved_.empty() && !save_unsaved(&why)) {
            return then("Could not save " + count_text(unsaved_.size()) + " (" + pb_base::write_cause(why) +
                        "); keeping them in memory");
        }
        return head;
    }
    if (opened.health == PrefDatabase::Health::unwritable) {
        if (first) merge_from_disk(salvage(file_, false));
        return then(unwritable(opened.why));
    }

    const RowMap recovered = salvage(file_, true);
    const auto aside = pb_base::keep_aside(file_, &why);
    if (!aside) {
        merge_from_disk(recovered);
        return then("Saved data was damaged (" + opened.why + ") and could not be kept aside (" + why + "); recovered " +
                    count_text(recovered.size()) + " until the game closes");
    }
    merge_from_disk(recovered);
    head = then("Saved data was damaged (" + opened.why + "); kept it aside as " + aside->string() + " and recovered " +
                count_text(recovered.size()));
    if (!pb_base::replace_store(file_, fill(recovered), &why)) {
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
    // One line per cause while writes fail (a full disk fails every write until space comes back).
    if (connection_ == nullptr) {
        unsaved_.emplace(key);
        const std::string line = attach(false);
        if (all_saved()) {
            told_.clear();
            if (!line.empty()) report(line);
        } else if (!line.empty()) {
            tell(line, cause_of_line(line));
        }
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
        told_.clear();
        return;
    }
    if (connection_->found_damage()) connection_.reset();
    const std::string cause = pb_base::write_cause(why);
    tell("Could not save setting " + std::string(key) + " (" + cause + "); keeping it in memory", cause);
}

void SqlitePrefStore::tell(const std::string& line, const std::string& cause) {
    if (cause == told_) return;
    told_ = cause;
    report(line);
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
