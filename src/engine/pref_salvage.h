// The saved game's rows on disk, and reading them back out of a damaged file.
//
// Each row of the prefs table holds (key TEXT, value INTEGER, check INTEGER): `check` is
// pref_row_check(key, value), so a row changed on disk after it was written (a flipped bit in a key
// or a value) is found when the store is opened, although SQLite's own checks pass.
//
// salvage_rows reads the bytes of a database file and of its write-ahead log without SQLite: for a
// file whose header or schema is smashed the rows may still sit in the table's leaf pages and in
// the committed frames of the log. It is a pure function of the bytes; every row it returns read
// whole (a page that does not read as rows is left out, a row whose check fails is left out).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace pb_engine {

using PrefRows = std::map<std::string, std::int32_t, std::less<>>;

[[nodiscard]] std::int64_t pref_row_check(std::string_view key, std::int32_t value);

[[nodiscard]] PrefRows salvage_rows(std::string_view main_file, std::string_view wal_file);

}  // namespace pb_engine
