#include "engine/settings_file.h"

#include "engine/shown_text.h"
#include "platform/text.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "base/json_file.h"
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
    return doc.dump(2) + "\n";
}

SettingsFile SettingsFile::open(const fs::path& dir, std::string* notice) {
    SettingsFile s;
    s.file_ = dir / file_name;
    std::error_code ec;
    if (fs::exists(s.file_, ec)) {
        std::ifstream in(s.file_, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string why;
        if (!in.good() && !in.eof()) why = "it cannot be read";
        auto values = why.empty() ? parse(text.str(), &why) : std::nullopt;
        if (values) {
            s.saved_ = *values;
        } else {
            fs::path aside = s.file_;
            aside += damaged_suffix;
            fs::rename(s.file_, aside, ec);
            const std::string line =
                ec ? pb::player_text_with("Settings were damaged ({0}); back to the defaults", {why})
                   : pb::player_text_with("Settings were damaged ({0}); back to the defaults, the old file kept as {1}",
                                          {why, aside.filename().string()});
            pb::debug_log(shown_text(nullptr, line));
            if (notice) *notice = line;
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
    fs::path temp = file_;
    temp += ".new";
    std::string why;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << serialise(saved_);
        out.flush();
        if (!out) why = "cannot write " + temp.string();
    }
    std::error_code ec;
    if (why.empty()) {
        fs::rename(temp, file_, ec);
        if (ec) why = "cannot replace " + file_.string() + ": " + ec.message();
    }
    if (why.empty()) return;
    fs::remove(temp, ec);
    pb::debug_log("Settings could not be saved: " + why);
    if (on_error_) on_error_("Settings could not be saved: " + why);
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
