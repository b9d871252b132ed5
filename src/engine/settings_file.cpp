#include "engine/settings_file.h"

#include <sys/stat.h>

#include "engine/shown_text.h"
#include "platform/text.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "base/json_file.h"
#include "base/safe_files.h"
#include "base/store_files.h"
#include "platform/log.h"

namespace pb_engine {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

bool known_language(const std::vector<pb::Language>& languages, const std::string& code) {
    return std::any_of(languages.begin(), languages.end(), [&](const pb::Language& l) { return l.code == code; });
}

// Throws std::runtime_error naming the field that is wrong.
void read_percent(const json& doc, const char* key, int& out) {
    if (!doc.contains(key)) return;
    const json& v = doc[key];
    if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 100)
        throw std::runtime_error(std::string(key) + " must be a whole number from 0 to 100");
    out = v.get<int>();
}

void read_bool(const json& doc, const char* key, bool& out) {
    if (!doc.contains(key)) return;
    if (!doc[key].is_boolean()) throw std::runtime_error(std::string(key) + " must be true or false");
    out = doc[key].get<bool>();
}

}  // namespace

std::optional<pb::SettingsValues> SettingsFile::parse(const std::string& text, std::string* why) {
    std::string error;
    const auto doc = pb_base::parse_json(text, pb_base::JsonLimits{8, 1 << 16}, &error);
    if (!doc) {
        if (why) *why = error;
        return std::nullopt;
    }
    pb::SettingsValues v;
    try {
        if (!doc->is_object()) throw std::runtime_error("not a JSON object");
        read_percent(*doc, "master_volume", v.master_volume);
        read_bool(*doc, "music", v.music);
        read_percent(*doc, "effects_volume", v.effects_volume);
        read_bool(*doc, "fullscreen", v.fullscreen);
        read_bool(*doc, "ghost", v.ghost);
        read_bool(*doc, "assist", v.assist);
        if (doc->contains("language")) {
            const json& l = (*doc)["language"];
            if (!l.is_string() || l.get<std::string>().size() > 16) throw std::runtime_error("language must be a short text");
            v.language = l.get<std::string>();
        }
        if (doc->contains("keys")) {
            const json& keys = (*doc)["keys"];
            if (!keys.is_object()) throw std::runtime_error("keys must be an object");
            std::array<bool, pb::binding_count> given{};
            for (std::size_t i = 0; i < pb::binding_count; ++i) {
                if (!keys.contains(pb::binding_names[i])) continue;
                const json& k = keys[pb::binding_names[i]];
                const auto key = k.is_string() ? pb::key_from_name(k.get<std::string>()) : std::nullopt;
                if (!key) throw std::runtime_error(std::string("keys.") + pb::binding_names[i] + " names no key");
                v.keys[i] = *key;
                given[i] = true;
            }
            // Up and Down came after the first files were written: one that does not name them
            // keeps their defaults unless a named binding took that key; then it takes the key that
            // binding had by default, as a rebind in the panel would have swapped them.
            for (const pb::Binding added : {pb::Binding::move_up, pb::Binding::move_down}) {
                const auto i = static_cast<std::size_t>(added);
                if (given[i]) continue;
                for (std::size_t j = 0; j < pb::binding_count; ++j)
                    if (j != i && given[j] && v.keys[j] == v.keys[i]) v.keys[i] = pb::game_keys[j];
            }
            for (std::size_t i = 0; i < pb::binding_count; ++i)
                for (std::size_t j = i + 1; j < pb::binding_count; ++j)
                    if (v.keys[i] == v.keys[j])
                        throw std::runtime_error(std::string("keys.") + pb::binding_names[i] + " and keys." +
                                                 pb::binding_names[j] + " are the same key");
        }
    } catch (const std::exception& e) {
        if (why) *why = e.what();
        return std::nullopt;
    }
    return v;
}

std::string SettingsFile::serialise(const pb::SettingsValues& v) {
    json keys = json::object();
    for (std::size_t i = 0; i < pb::binding_count; ++i) keys[pb::binding_names[i]] = std::string(pb::key_name(v.keys[i]));
    json doc = {{"master_volume", v.master_volume}, {"music", v.music},       {"effects_volume", v.effects_volume},
                {"fullscreen", v.fullscreen},       {"language", v.language}, {"keys", keys}};
    doc["ghost"] = v.ghost;
    doc["assist"] = v.assist;
    return doc.dump(2) + "\n";
}

SettingsFile SettingsFile::open(const fs::path& dir, std::string* notice) {
    SettingsFile s;
    s.file_ = dir / file_name;
    // `line` is a player's text: the notice is shown in the player's language, the log has it as written.
    auto tell = [&](const std::string& line) {
        pb::debug_log(shown_text(nullptr, line));
        if (notice) *notice = line;
    };
    // A link in the file's place is moved aside, not read or written through: its file is not ours.
    std::string failed;
    if (const auto moved = pb_base::move_link_aside(s.file_, &failed)) {
        tell(pb::player_text_with(
            "Settings: {0} was a link to {1}, which the game does not follow; kept the link as {2} and went back to the defaults",
            {file_name, moved->target, moved->aside.filename().string()}));
        s.write();
    } else if (!failed.empty()) {
        tell(pb::player_text_with("Settings cannot be kept ({0}); they last until the game closes", {failed}));
        s.file_.clear();
    } else if (struct stat st {}; ::lstat(s.file_.c_str(), &st) == 0) {
        std::string why;
        std::optional<pb::SettingsValues> values;
        if (!S_ISREG(st.st_mode)) {
            why = "it is not a file";
        } else if (st.st_size > max_bytes) {
            why = "it is larger than " + std::to_string(max_bytes >> 10) + " KiB";
        } else {
            const std::string text = pb_base::read_file_bytes(s.file_, max_bytes + 1);
            if (text.size() != static_cast<std::size_t>(st.st_size)) why = "it cannot be read";
            else values = parse(text, &why);
        }
        if (values) {
            s.saved_ = *values;
        } else {
            // Kept under a name of its own: a copy kept before is never replaced.
            const auto aside = pb_base::free_aside_name(s.file_, damaged_suffix);
            const bool kept = aside && pb_base::rename_to_free_name(s.file_, *aside);
            tell(kept ? pb::player_text_with("Settings were damaged ({0}); back to the defaults, the old file kept as {1}",
                                             {why, aside->filename().string()})
                      : pb::player_text_with("Settings were damaged ({0}); back to the defaults", {why}));
            s.write();
        }
    }
    s.recompute();
    return s;
}

void SettingsFile::set_overrides(const SettingsOverrides& overrides) {
    overrides_ = overrides;
    recompute();
}

void SettingsFile::recompute() {
    pb::SettingsValues v = saved_;
    if (overrides_.master_volume) v.master_volume = *overrides_.master_volume;
    if (overrides_.music) v.music = *overrides_.music;
    if (overrides_.effects_volume) v.effects_volume = *overrides_.effects_volume;
    if (overrides_.fullscreen) v.fullscreen = *overrides_.fullscreen;
    if (overrides_.language) v.language = *overrides_.language;
    if (overrides_.ghost) v.ghost = *overrides_.ghost;
    if (overrides_.assist) v.assist = *overrides_.assist;
    if (v != effective_ || generation_ == 0) ++generation_;
    effective_ = v;
}

void SettingsFile::change(const pb::SettingsValues& values) {
    // What the player changes is theirs from now on; what they left alone keeps its override.
    const pb::SettingsValues was = effective_;
    if (values.master_volume != was.master_volume) overrides_.master_volume.reset(), saved_.master_volume = values.master_volume;
    if (values.music != was.music) overrides_.music.reset(), saved_.music = values.music;
    if (values.effects_volume != was.effects_volume) overrides_.effects_volume.reset(), saved_.effects_volume = values.effects_volume;
    if (values.fullscreen != was.fullscreen) overrides_.fullscreen.reset(), saved_.fullscreen = values.fullscreen;
    if (values.language != was.language) overrides_.language.reset(), saved_.language = values.language;
    if (values.ghost != was.ghost) overrides_.ghost.reset(), saved_.ghost = values.ghost;
    if (values.assist != was.assist) overrides_.assist.reset(), saved_.assist = values.assist;
    saved_.keys = values.keys;
    recompute();
    write();
}

void SettingsFile::restore_defaults() {
    overrides_ = {};
    saved_ = {};
    capturing_.reset();
    recompute();
    write();
}

void SettingsFile::bind_captured(pb::Key key) {
    if (!capturing_) return;
    const auto at = static_cast<std::size_t>(*capturing_);
    capturing_.reset();
    pb::SettingsValues v = effective_;
    // A key serves one action: the one that had it takes this action's old key.
    for (std::size_t i = 0; i < pb::binding_count; ++i)
        if (i != at && v.keys[i] == key) v.keys[i] = v.keys[at];
    v.keys[at] = key;
    change(v);
}

std::string SettingsFile::language() const {
    if (!effective_.language.empty() && known_language(languages_, effective_.language)) return effective_.language;
    return locale_language_;
}

void SettingsFile::write() {
    if (file_.empty()) return;
    // Beside it and renamed over it, made exclusively: a link planted under either name is replaced,
    // never written through.
    std::string why;
    if (pb_base::write_whole_file(file_, serialise(saved_), &why, ".new")) {
        told_.clear();
        return;
    }
    // One line per cause while writes fail, not one per change.
    const std::string cause = pb_base::write_cause(why.substr(why.rfind(": ") + 2));
    if (cause == told_) return;
    told_ = cause;
    const std::string line = pb::player_text_with("Settings could not be saved ({0}); they last until the game closes", {cause});
    pb::debug_log(shown_text(nullptr, line) + ": " + why);
    if (on_error_) on_error_(line);
}

std::string locale_language(const std::function<const char*(const char*)>& getenv, const std::vector<std::string>& known) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getenv(name);
        if (!value || !*value) continue;
        std::string code(value);
        code = code.substr(0, code.find_first_of("_.@"));
        std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return std::find(known.begin(), known.end(), code) != known.end() ? code : "en";
    }
    return "en";
}

}  // namespace pb_engine
