// The preference store: text keys holding 32-bit signed integers that survive restarts.
// Reads come from memory; every write is committed to disk before it returns. A failed write keeps
// the value in memory and is reported through the store's error handler; it never throws.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace pb {

class PrefStore {
public:
    virtual ~PrefStore() = default;

    // An absent key reads as 0 (or the given default).
    [[nodiscard]] virtual std::int32_t get_int(std::string_view key) const = 0;
    [[nodiscard]] virtual std::int32_t get_int(std::string_view key, std::int32_t fallback) const = 0;
    virtual void set_int(std::string_view key, std::int32_t value) = 0;
    [[nodiscard]] virtual bool has_key(std::string_view key) const = 0;
    // Every key with its value, in key order (a replay starts from them).
    [[nodiscard]] virtual std::map<std::string, std::int32_t> all() const = 0;
};

}  // namespace pb
