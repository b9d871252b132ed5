// A thin owner of an SQLite connection and its statements, for the services' own file. Values only
// ever reach SQL as bound parameters.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace pb_services::detail {

class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, std::string_view sql);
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
    // statement does not run again.
    bool step();
    // Steps to completion; true when the statement finished without an error.
    bool run();
    [[nodiscard]] bool failed() const { return failed_; }

    [[nodiscard]] std::string column_text(int index) const;
    [[nodiscard]] std::int64_t column_int(int index) const;
    [[nodiscard]] double column_double(int index) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
    bool failed_ = false;
    bool done_ = false;
};

class Database {
public:
    enum class Mode { read_write_create, read_only };

    Database() = default;
    // An empty path opens a private database in memory.
    explicit Database(const std::filesystem::path& path, Mode mode = Mode::read_write_create);
    ~Database();
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    [[nodiscard]] bool ok() const { return db_ != nullptr; }
    [[nodiscard]] const std::string& error() const { return error_; }

    // For fixed schema text only: no values are ever spliced into SQL.
    bool exec(const char* sql);
    [[nodiscard]] Statement prepare(std::string_view sql) const;
    [[nodiscard]] std::int64_t last_insert_id() const;

private:
    sqlite3* db_ = nullptr;
    std::string error_;
};

}  // namespace pb_services::detail
