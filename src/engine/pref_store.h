// The preference store on disk: an SQLite file in the player's data directory, read from a copy in
// memory and written through on every change. Use it from one thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/data_dir.h"
#include "platform/prefs.h"

namespace pb_engine {

namespace detail {
class PrefDatabase;
}

class SqlitePrefStore final : public pb::PrefStore {
public:
    static constexpr const char* file_name = "prefs.sqlite";

    // Always returns a store. Anything the player should hear about (damaged data set aside, a
    // store that cannot be written) comes back as one line in `notice` (empty when all is well)
    // and is also written to the debug log.
    [[nodiscard]] static std::unique_ptr<SqlitePrefStore> open(const std::filesystem::path& data_dir,
                                                               std::string* notice);

    ~SqlitePrefStore() override;
    SqlitePrefStore(const SqlitePrefStore&) = delete;
    SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

    [[nodiscard]] std::int32_t get_int(std::string_view key) const override;
    [[nodiscard]] std::int32_t get_int(std::string_view key, std::int32_t fallback) const override;
    void set_int(std::string_view key, std::int32_t value) override;
    [[nodiscard]] bool has_key(std::string_view key) const override;
    [[nodiscard]] std::map<std::string, std::int32_t> all() const override { return {values_.begin(), values_.end()}; }

    // Called with one line whenever a write could not be saved (the value still holds in memory
    // and is saved again with the next write that succeeds).
    void set_error_handler(std::function<void(const std::string&)> handler);

    // Whether every value in memory is also on disk.
    [[nodiscard]] bool all_saved() const noexcept { return connection_ != nullptr && unsaved_.empty(); }
    [[nodiscard]] const std::filesystem::path& database_path() const noexcept { return file_; }

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept {
            return std::hash<std::string_view>{}(key);
        }
    };

    explicit SqlitePrefStore(std::filesystem::path data_dir);
    std::string attach(bool first);
    void merge_from_disk(const std::map<std::string, std::int32_t, std::less<>>& rows);
    bool save_unsaved(std::string* why);
    void report(const std::string& line);
    // Reports `line` unless its cause is the one told last; a write that succeeds forgets it.
    void tell(const std::string& line, const std::string& cause);

    std::filesystem::path dir_;
    std::filesystem::path file_;
    std::unordered_map<std::string, std::int32_t, KeyHash, std::equal_to<>> values_;
    // Keys whose value in memory has not reached the disk yet.
    std::set<std::string, std::less<>> unsaved_;
    std::unique_ptr<detail::PrefDatabase> connection_;  // null while the disk cannot be written
    std::function<void(const std::string&)> on_error_;
    std::string told_;  // the cause of failed writes the player has heard of; empty while writes succeed
};

}  // namespace pb_engine
