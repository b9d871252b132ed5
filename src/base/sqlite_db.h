// The one owner of SQLite connections and statements, for the saved game and the services' file.
// Values only ever reach SQL as bound parameters; SQL text is the program's own.
//
// Errors: `ok()`/`failed()` say whether something went wrong, `rc()` gives SQLite's extended code,
// `why()` its words plus the system's reason for I/O failures (a full disk, a read-only file). A
// connection with a label logs an error as "<label>: <message>", once while the same error repeats
// (a full disk fails every write the same way) and again after a statement succeeded; one without a
// label stays silent and leaves the telling to its owner.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace pb_base::sqlite {

// Who logs a connection's errors, and what it told last. Kept apart from the connection, so the
// statements that point to it stay valid when the connection moves.
struct Teller {
    std::string label;
    std::string last;
};

// Whether an SQLite result code says the file is damaged (rather than busy, full or read-only).
[[nodiscard]] bool is_damage(int rc);

class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, std::string_view sql, Teller* teller, bool persistent);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    [[nodiscard]] bool ok() const { return stmt_ != nullptr; }

    // Parameters count from 1.
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind(int index, double value);

    // True while there is a row to read; false when done or on error (see failed()). A finished
    // statement does not run again until reset().
    bool step();
    // Steps to completion; true when the statement finished without an error.
    bool run();
    // Ready to run again, with no parameters bound (for statements kept for the connection's life).
    void reset();
    [[nodiscard]] bool failed() const { return failed_; }
    [[nodiscard]] int rc() const { return rc_; }

    [[nodiscard]] std::string column_text(int index) const;
    [[nodiscard]] std::int64_t column_int(int index) const;
    [[nodiscard]] double column_double(int index) const;
    [[nodiscard]] bool column_is_text(int index) const;
    [[nodiscard]] bool column_is_integer(int index) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
    Teller* teller_ = nullptr;
    int rc_ = 0;
    bool failed_ = false;
    bool done_ = false;
};

class Database {
public:
    enum class Mode { read_write_create, read_write, read_only };

    Database() = default;
    // An empty path opens a private database in memory. With `follow_links` false a path that is a
    // symbolic link is refused.
    explicit Database(const std::filesystem::path& path, Mode mode = Mode::read_write_create,
                      std::string label = "services storage", bool follow_links = true);
    ~Database();
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    [[nodiscard]] bool ok() const { return db_ != nullptr; }
    [[nodiscard]] const std::string& error() const { return error_; }
    [[nodiscard]] int rc() const { return rc_; }
    // SQLite's words for the latest error of the connection, with the system's reason for I/O.
    [[nodiscard]] std::string why() const;
    [[nodiscard]] bool read_only() const;

    // For fixed SQL text only: no values are ever spliced into SQL.
    bool exec(const char* sql);
    [[nodiscard]] Statement prepare(std::string_view sql) const;
    // Prepared once for many runs (see Statement::reset).
    [[nodiscard]] Statement prepare_kept(std::string_view sql) const;
    [[nodiscard]] std::int64_t last_insert_id() const;
    [[nodiscard]] std::int64_t changes() const;
    // The file stays exactly as it was found when the connection closes (no checkpoint).
    void keep_as_found();
    // Whether the connection is inside a transaction it opened.
    [[nodiscard]] bool in_transaction() const;

private:
    sqlite3* db_ = nullptr;
    std::string error_;
    std::unique_ptr<Teller> teller_ = std::make_unique<Teller>();
    int rc_ = 0;
};

// A "file:" URI naming the path, every byte but a few safe ones percent-encoded, so no character of
// a path can be read as a URI parameter.
[[nodiscard]] std::string file_uri(const std::filesystem::path& path);

}  // namespace pb_base::sqlite
