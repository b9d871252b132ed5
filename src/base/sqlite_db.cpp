/*
 * Wraps an SQLite connection and its prepared statements so that both are released by their
 * destructors and errors become flags and texts instead of exceptions. A Database opens the
 * connection and hands out Statements, which are bound, stepped and read; to use one again, call
 * reset, then bind, then step. Both report through one Teller owned by the Database and reached by
 * plain pointer from its Statements, so a Statement must not be used after that Teller is gone.
 */
#include "base/sqlite_db.h"

#include <sqlite3.h>

#include <cctype>
#include <system_error>
#include <utility>

#include "base/log.h"

namespace pb_base::sqlite {

namespace {

std::string words(sqlite3* db, int rc) {
    std::string why = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // The low byte of an extended code is its primary code: SQLITE_IOERR_READ is 266, and 266 &
    // 0xff is 10, SQLITE_IOERR.
    const int primary = rc & 0xff;
    // SQLite's own words for I/O failures ("disk I/O error") hide the cause the player can act on.
    if (db != nullptr && (primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN)) {
        const int error = sqlite3_system_errno(db);
        if (error != 0) why += ": " + std::error_code(error, std::generic_category()).message();
    }
    return why;
}

void tell(Teller* teller, const std::string& what) {
    // A failure repeated on each retry is logged once. A later success clears `last`, so the same
    // failure is then logged again.
    if (teller == nullptr || teller->label.empty() || teller->last == what) return;
    teller->last = what;
    pb_base::log_line(teller->label + ": " + what);
}

}  // namespace

// Works for primary and extended codes alike, as the mask drops the extension.
bool is_damage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

Statement::Statement(sqlite3* db, std::string_view sql, Teller* teller, bool persistent) : teller_(teller) {
    if (db == nullptr) {
        failed_ = true;
        rc_ = SQLITE_MISUSE;
        return;
    }
    rc_ = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), persistent ? SQLITE_PREPARE_PERSISTENT : 0,
                             &stmt_, nullptr);
    if (rc_ != SQLITE_OK) {
        // After a failed prepare `stmt_` is null: binds do nothing, step and run return false, and
        // reset cannot revive the statement.
        tell(teller_, sqlite3_errmsg(db));
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        failed_ = true;
    }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement::Statement(Statement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)), teller_(other.teller_), rc_(other.rc_), failed_(other.failed_),
      done_(other.done_) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
        teller_ = other.teller_;
        rc_ = other.rc_;
        failed_ = other.failed_;
        done_ = other.done_;
    }
    return *this;
}

// Indexes start at 1. SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go
// right after the call. A failed bind is remembered and makes step refuse to run.
Statement& Statement::bind(int index, std::string_view text) {
    // A null pointer would bind NULL rather than the empty text.
    if (stmt_ != nullptr && sqlite3_bind_text(stmt_, index, text.data() != nullptr ? text.data() : "",
                                              static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        failed_ = true;
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    if (stmt_ != nullptr && sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) failed_ = true;
    return *this;
}

Statement& Statement::bind(int index, double value) {
    if (stmt_ != nullptr && sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) failed_ = true;
    return *this;
}

bool Statement::step() {
    // False means either the end of the rows or a failure; run tells them apart. Without the
    // `done_` test, another call would start the query over, since the statement was reset at its
    // end. A caller that stops before the last row keeps the statement open until reset or
    // destruction.
    if (stmt_ == nullptr || failed_ || done_) return false;
    rc_ = sqlite3_step(stmt_);
    if (rc_ == SQLITE_ROW) return true;
    if (rc_ != SQLITE_DONE) {
        tell(teller_, sqlite3_errmsg(sqlite3_db_handle(stmt_)));
        failed_ = true;
    } else if (teller_ != nullptr) {
        teller_->last.clear();
    }
    done_ = true;
    // Reset at once so no read lock outlives the query; the file is shared with other connections.
    sqlite3_reset(stmt_);
    return false;
}

bool Statement::run() {
    while (step()) {
    }
    return !failed_;
}

void Statement::reset() {
    if (stmt_ == nullptr) return;
    sqlite3_reset(stmt_);
    // sqlite3_reset alone keeps the old bindings, so a parameter not bound again would silently
    // carry its last value.
    sqlite3_clear_bindings(stmt_);
    done_ = false;
    failed_ = false;
}

std::string Statement::column_text(int index) const {
    if (stmt_ == nullptr) return {};
    const auto* text = sqlite3_column_text(stmt_, index);
    if (text == nullptr) return {};
    // Asked after sqlite3_column_text so that it is the size of the UTF-8 form; using it keeps any
    // NUL bytes inside the text. SQL NULL comes back as empty text.
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index));
    return std::string(reinterpret_cast<const char*>(text), size);
}

std::int64_t Statement::column_int(int index) const { return stmt_ == nullptr ? 0 : sqlite3_column_int64(stmt_, index); }

double Statement::column_double(int index) const { return stmt_ == nullptr ? 0.0 : sqlite3_column_double(stmt_, index); }

// Ask for the type before reading the value: reading may convert the column, and its type is
// undefined after that.
bool Statement::column_is_text(int index) const {
    return stmt_ != nullptr && sqlite3_column_type(stmt_, index) == SQLITE_TEXT;
}

bool Statement::column_is_integer(int index) const {
    return stmt_ != nullptr && sqlite3_column_type(stmt_, index) == SQLITE_INTEGER;
}

Database::Database(const std::filesystem::path& path, Mode mode, std::string label, bool follow_links) {
    teller_->label = std::move(label);
    // An empty path opens a private database in memory. With SQLITE_OPEN_URI, a name made by
    // file_uri is accepted as well.
    const std::string name = path.empty() ? std::string(":memory:") : path.string();
    int flags = SQLITE_OPEN_URI | (follow_links ? 0 : SQLITE_OPEN_NOFOLLOW);
    switch (mode) {
        case Mode::read_write_create: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
        case Mode::read_write: flags |= SQLITE_OPEN_READWRITE; break;
        case Mode::read_only: flags |= SQLITE_OPEN_READONLY; break;
    }
    rc_ = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
    if (rc_ != SQLITE_OK) {
        // SQLite usually returns a handle even when opening fails. The message is taken from it
        // first, then it must still be closed.
        error_ = db_ != nullptr ? words(db_, rc_) : "out of memory";
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return;
    }
    sqlite3_extended_result_codes(db_, 1);
    // Two services keep their own connection to one file; a short wait covers the other's write.
    sqlite3_busy_timeout(db_, 2000);
}

// close_v2 puts off the real close until the last statement is finalized, so a Statement still
// alive does not make it fail.
Database::~Database() { sqlite3_close_v2(db_); }

Database::Database(Database&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), error_(std::move(other.error_)), teller_(std::move(other.teller_)),
      rc_(other.rc_) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
        error_ = std::move(other.error_);
        teller_ = std::move(other.teller_);
        rc_ = other.rc_;
    }
    return *this;
}

// An open connection describes its most recent call, so ask before making another one; a failed
// open has only the stored text.
std::string Database::why() const { return db_ != nullptr ? words(db_, sqlite3_extended_errcode(db_)) : error_; }

// SQLite may open a write-protected file read-only although writing was asked for, so the mode
// passed in does not settle this. The call gives -1 for an unknown database name, hence the
// comparison with 1.
bool Database::read_only() const { return db_ != nullptr && sqlite3_db_readonly(db_, "main") == 1; }

bool Database::exec(const char* sql) {
    if (db_ == nullptr) return false;
    char* message = nullptr;
    rc_ = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (rc_ != SQLITE_OK) {
        error_ = message != nullptr ? message : "unknown error";
        // The message is allocated by SQLite and must go back through sqlite3_free, after the copy
        // above.
        sqlite3_free(message);
        tell(teller_.get(), error_);
        return false;
    }
    if (teller_) teller_->last.clear();
    return true;
}

Statement Database::prepare(std::string_view sql) const { return Statement(db_, sql, teller_.get(), false); }

Statement Database::prepare_kept(std::string_view sql) const { return Statement(db_, sql, teller_.get(), true); }

std::int64_t Database::last_insert_id() const { return db_ == nullptr ? 0 : sqlite3_last_insert_rowid(db_); }

std::int64_t Database::changes() const { return db_ == nullptr ? 0 : sqlite3_changes64(db_); }

void Database::keep_as_found() {
    // Closing the last connection normally copies the write-ahead log into the database and
    // deletes it; this leaves both files alone. It must be set before the close.
    if (db_ != nullptr) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

// SQLite can roll back by itself after some errors, such as a full disk, so this asks the
// connection instead of tracking BEGIN and COMMIT.
bool Database::in_transaction() const { return db_ != nullptr && sqlite3_get_autocommit(db_) == 0; }

std::string file_uri(const std::filesystem::path& path) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string uri = "file:";
    for (const char c : path.string()) {
        // isalnum is undefined for negative values, and the shift below needs 0 to 255. A '?' is
        // 0x3f and becomes "%3f"; left bare, it would start the URI's query part.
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

}  // namespace pb_base::sqlite
