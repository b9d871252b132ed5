/*
 * Wraps an SQLite connection and its prepared statements so that destructors release the handles
 * and SQLite errors become flags and log lines. A Database that failed to open holds a null handle
 * and yields Statements already marked failed, so a caller can chain prepare, bind and run and
 * test just the final result. A Statement runs once: after it has reached its end, step returns
 * false.
 */
#include "services/sqlite_db.h"

#include <sqlite3.h>

#include <string>
#include <utility>

#include "platform/log.h"

namespace pb_services::detail {

Statement::Statement(sqlite3* db, std::string_view sql) {
    if (db == nullptr) {
        failed_ = true;
        return;
    }
    // The length is passed because a string_view need not end in a NUL. Just the first SQL
    // statement in the text is compiled; exec takes several.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
        pb::debug_log(std::string("services storage: ") + sqlite3_errmsg(db));
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        failed_ = true;
    }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement::Statement(Statement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)), failed_(other.failed_), done_(other.done_) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
        failed_ = other.failed_;
        done_ = other.done_;
    }
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the view may end before the
    // statement runs. Parameters count from 1, columns from 0.
    if (stmt_ != nullptr &&
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
        failed_ = true;
    }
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
    // Stepping again after the reset below would start the query over from its first row, which
    // done_ prevents. A failed bind stops here too, so the statement does not run with a value
    // missing.
    if (stmt_ == nullptr || failed_ || done_) return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) {
        pb::debug_log(std::string("services storage: ") + sqlite3_errmsg(sqlite3_db_handle(stmt_)));
        failed_ = true;
    }
    done_ = true;
    // Reset at once so no read lock outlives the query; the file is shared with other connections.
    sqlite3_reset(stmt_);
    return false;
}

// Discards the remaining rows, which also resets a query that was left after its first row.
bool Statement::run() {
    while (step()) {
    }
    return !failed_;
}

std::string Statement::column_text(int index) const {
    if (stmt_ == nullptr) return {};
    const auto* text = sqlite3_column_text(stmt_, index);
    if (text == nullptr) return {};
    // Asked for after sqlite3_column_text, so it is the size of the UTF-8 text; using it keeps
    // texts with embedded NULs whole.
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index));
    return std::string(reinterpret_cast<const char*>(text), size);
}

std::int64_t Statement::column_int(int index) const {
    return stmt_ == nullptr ? 0 : sqlite3_column_int64(stmt_, index);
}

double Statement::column_double(int index) const {
    return stmt_ == nullptr ? 0.0 : sqlite3_column_double(stmt_, index);
}

Database::Database(const std::filesystem::path& path, Mode mode) {
    const std::string name = path.empty() ? std::string(":memory:") : path.string();
    const int flags = mode == Mode::read_only ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (sqlite3_open_v2(name.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // SQLite usually returns a handle even on failure, and its message has to be copied before
        // the close frees it.
        error_ = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return;
    }
    // Two services keep their own connection to one file; a short wait covers the other's write.
    sqlite3_busy_timeout(db_, 2000);
}

// With close_v2, SQLite keeps the connection until statements still open on it are finalized, so a
// Statement may outlive its Database.
Database::~Database() { sqlite3_close_v2(db_); }

Database::Database(Database&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), error_(std::move(other.error_)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
        error_ = std::move(other.error_);
    }
    return *this;
}

bool Database::exec(const char* sql) {
    if (db_ == nullptr) return false;
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // Copied because the message is SQLite's memory, freed next. Statement failures are logged
        // but do not change error_.
        error_ = message != nullptr ? message : "unknown error";
        sqlite3_free(message);
        pb::debug_log("services storage: " + error_);
        return false;
    }
    return true;
}

Statement Database::prepare(std::string_view sql) const { return Statement(db_, sql); }

std::int64_t Database::last_insert_id() const {
    return db_ == nullptr ? 0 : sqlite3_last_insert_rowid(db_);
}

}  // namespace pb_services::detail
