// A preference store that passes everything to the real one and notes every write in order, so
// the headless runner can show what a run wrote, a write of an unchanged value included.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/prefs.h"

namespace pb_host {

class PrefJournal final : public pb::PrefStore {
public:
    struct Write {
        std::string key;
        std::int32_t value = 0;
    };

    explicit PrefJournal(pb::PrefStore& store) : store_(store) {}

    [[nodiscard]] std::int32_t get_int(std::string_view key) const override { return store_.get_int(key); }
    [[nodiscard]] std::int32_t get_int(std::string_view key, std::int32_t fallback) const override {
        return store_.get_int(key, fallback);
    }
    void set_int(std::string_view key, std::int32_t value) override {
        writes_.push_back(Write{std::string(key), value});
        store_.set_int(key, value);
    }
    [[nodiscard]] bool has_key(std::string_view key) const override { return store_.has_key(key); }
    [[nodiscard]] std::map<std::string, std::int32_t> all() const override { return store_.all(); }

    [[nodiscard]] const std::vector<Write>& writes() const { return writes_; }

private:
    pb::PrefStore& store_;
    std::vector<Write> writes_;
};

}  // namespace pb_host
