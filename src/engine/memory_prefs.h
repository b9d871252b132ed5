// A preference store that keeps everything in memory: for tests and for runs that must not touch
// the player's saved data.
#pragma once

#include <map>
#include <string>

#include "platform/prefs.h"

namespace pb_engine {

class MemoryPrefStore final : public pb::PrefStore {
public:
    std::int32_t get_int(std::string_view key) const override { return get_int(key, 0); }
    std::int32_t get_int(std::string_view key, std::int32_t fallback) const override {
        auto it = values_.find(key);
        return it == values_.end() ? fallback : it->second;
    }
    void set_int(std::string_view key, std::int32_t value) override { values_[std::string(key)] = value; }
    bool has_key(std::string_view key) const override { return values_.find(key) != values_.end(); }
    [[nodiscard]] const std::map<std::string, std::int32_t, std::less<>>& values() const { return values_; }
    std::map<std::string, std::int32_t> all() const override { return {values_.begin(), values_.end()}; }

private:
    std::map<std::string, std::int32_t, std::less<>> values_;
};

}  // namespace pb_engine
