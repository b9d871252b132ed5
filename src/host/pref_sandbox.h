// The preference store as the world sees it: the player's own, or, while a best run is watched, a
// store in memory that starts from the values that run started from and is dropped when it ends. A
// watched run pays its reward and keeps its records there, never in the player's progress.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/memory_prefs.h"
#include "platform/prefs.h"

namespace pb_host {

class PrefSandbox final : public pb::PrefStore {
public:
    explicit PrefSandbox(pb::PrefStore& player) : player_(player) {}

    void enter(const std::map<std::string, std::int32_t>& start) {
        apart_.emplace();
        for (const auto& [key, value] : start) apart_->set_int(key, value);
    }
    void leave() { apart_.reset(); }
    [[nodiscard]] bool apart() const { return apart_.has_value(); }

    [[nodiscard]] std::int32_t get_int(std::string_view key) const override { return store().get_int(key); }
    [[nodiscard]] std::int32_t get_int(std::string_view key, std::int32_t fallback) const override {
        return store().get_int(key, fallback);
    }
    void set_int(std::string_view key, std::int32_t value) override { store().set_int(key, value); }
    [[nodiscard]] bool has_key(std::string_view key) const override { return store().has_key(key); }
    [[nodiscard]] std::map<std::string, std::int32_t> all() const override { return store().all(); }

private:
    [[nodiscard]] pb::PrefStore& store() { return apart_ ? static_cast<pb::PrefStore&>(*apart_) : player_; }
    [[nodiscard]] const pb::PrefStore& store() const {
        return apart_ ? static_cast<const pb::PrefStore&>(*apart_) : player_;
    }

    pb::PrefStore& player_;
    std::optional<pb_engine::MemoryPrefStore> apart_;
};

}  // namespace pb_host
