// The player's settings on disk: settings.json in the data directory, written whole (to a
// temporary file, then renamed) on every change, so a kill leaves the old file or the new one.
//
// A file that cannot be read as settings (bad JSON, a wrong type, a value out of range, an unknown
// key name) is moved aside to settings.json.damaged-<time> and the defaults are used and written;
// the player hears it once, in the notice. A link in its place is moved aside the same way, as
// settings.json.link-<time>, and never followed. A write that fails is told once for its cause. A missing field takes its default, an unknown one is left
// alone. Without a data directory the settings live in memory only.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/settings.h"

namespace pb_engine {

// Per field, what a command line set for this run.
struct SettingsOverrides {
    std::optional<int> master_volume;
    std::optional<bool> music;
    std::optional<int> effects_volume;
    std::optional<bool> fullscreen;
    std::optional<std::string> language;
    std::optional<bool> ghost;
    std::optional<bool> assist;  // a replay runs as it was recorded
};

class SettingsFile final : public pb::Settings {
public:
    static constexpr const char* file_name = "settings.json";
    static constexpr const char* damaged_suffix = ".damaged";  // then "-<time>", so no copy replaces another
    static constexpr long max_bytes = 1 << 16;

    // In memory only.
    SettingsFile() = default;
    // Reads `dir`/settings.json; `notice` gets one line when the player must hear of it.
    [[nodiscard]] static SettingsFile open(const std::filesystem::path& dir, std::string* notice);

    // The values of a settings document, or nothing with the reason.
    [[nodiscard]] static std::optional<pb::SettingsValues> parse(const std::string& text, std::string* why);
    [[nodiscard]] static std::string serialise(const pb::SettingsValues& values);

    void set_overrides(const SettingsOverrides& overrides);
    [[nodiscard]] const SettingsOverrides& overrides() const { return overrides_; }
    void set_languages(std::vector<pb::Language> languages) { languages_ = std::move(languages); }
    // The language the locale asks for; used while the player has chosen none.
    void set_locale_language(std::string code) { locale_language_ = std::move(code); }
    // A write that failed (the values stay in effect for the run).
    void set_error_handler(std::function<void(const std::string&)> handler) { on_error_ = std::move(handler); }

    [[nodiscard]] const pb::SettingsValues& saved() const { return saved_; }

    // ---- pb::Settings ----------------------------------------------------------------------------------
    [[nodiscard]] const pb::SettingsValues& values() const override { return effective_; }
    void change(const pb::SettingsValues& values) override;
    void restore_defaults() override;
    [[nodiscard]] unsigned generation() const override { return generation_; }
    void capture_key(pb::Binding action) override { capturing_ = action; }
    [[nodiscard]] std::optional<pb::Binding> capturing() const override { return capturing_; }
    void bind_captured(pb::Key key) override;
    [[nodiscard]] const std::vector<pb::Language>& languages() const override { return languages_; }
    [[nodiscard]] std::string language() const override;

private:
    void recompute();
    void write();

    std::filesystem::path file_;  // empty: in memory
    pb::SettingsValues saved_;
    pb::SettingsValues effective_;
    SettingsOverrides overrides_;
    std::optional<pb::Binding> capturing_;
    std::vector<pb::Language> languages_;
    std::string locale_language_ = "en";
    unsigned generation_ = 0;
    std::function<void(const std::string&)> on_error_;
    std::string told_;  // the cause of failed writes already told; empty while writes succeed
};

// The language a locale names ("tr_TR.UTF-8" -> "tr"), by LC_ALL, then LC_MESSAGES, then LANG;
// `known` the codes there are catalogues for. "en" when none of them names a known one.
[[nodiscard]] std::string locale_language(const std::function<const char*(const char*)>& getenv,
                                          const std::vector<std::string>& known);

}  // namespace pb_engine
