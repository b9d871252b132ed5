#include "engine/catalogue.h"

#include <fstream>
#include <sstream>

namespace pb_engine {

namespace fs = std::filesystem;

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A quoted string, the quotes included; false when it is not one.
bool unquote(std::string_view s, std::string* out) {
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
    s = s.substr(1, s.size() - 2);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') return false;
        if (c != '\\') {
            *out += c;
            continue;
        }
        if (++i == s.size()) return false;
        switch (s[i]) {
            case 'n': *out += '\n'; break;
            case 't': *out += '\t'; break;
            case '"': *out += '"'; break;
            case '\\': *out += '\\'; break;
            default: return false;
        }
    }
    return true;
}

}  // namespace

std::optional<Catalogue> Catalogue::parse(std::string_view text, std::string* why) {
    Catalogue out;
    enum class Part { none, id, str } part = Part::none;
    std::string id, str;
    bool have_id = false, have_str = false;
    int line_no = 0, entry_line = 0;
    auto fail = [&](int at, const std::string& what) {
        if (why) *why = "line " + std::to_string(at) + ": " + what;
        return std::nullopt;
    };
    auto finish = [&]() -> bool {
        if (!have_id) return true;
        if (!have_str) return false;
        if (id.empty()) {
            std::istringstream header(str);
            for (std::string h; std::getline(header, h);)
                if (h.rfind("X-Language-Name:", 0) == 0) out.name_ = std::string(trim(std::string_view(h).substr(16)));
        } else {
            out.entries_[id] = str;
        }
        id.clear();
        str.clear();
        have_id = have_str = false;
        part = Part::none;
        return true;
    };
    std::size_t pos = 0;
    while (pos <= text.size()) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        const std::string_view line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        ++line_no;
        if (line.empty() || line.front() == '#') continue;
        std::string_view rest;
        if (line.rfind("msgid ", 0) == 0) {
            if (have_id && !finish()) return fail(entry_line, "msgid without msgstr");
            have_id = true;
            entry_line = line_no;
            part = Part::id;
            rest = line.substr(6);
        } else if (line.rfind("msgstr ", 0) == 0) {
            if (!have_id || have_str) return fail(line_no, "msgstr without its msgid");
            have_str = true;
            part = Part::str;
            rest = line.substr(7);
        } else if (line.front() == '"') {
            if (part == Part::none) return fail(line_no, "a string outside an entry");
            rest = line;
        } else {
            return fail(line_no, "not part of a catalogue: " + std::string(line.substr(0, 40)));
        }
        std::string piece;
        if (!unquote(trim(rest), &piece)) return fail(line_no, "a string must be in double quotes");
        (part == Part::id ? id : str) += piece;
    }
    if (have_id && !finish()) return fail(entry_line, "msgid without msgstr");
    return out;
}

const std::string& Catalogue::translate(const std::string& text) const {
    const auto it = entries_.find(text);
    return it == entries_.end() || it->second.empty() ? text : it->second;
}

Catalogues Catalogues::load_dir(const fs::path& dir, std::vector<std::string>* errors) {
    Catalogues out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& file = it->path();
        if (file.extension() != ".po" || !it->is_regular_file(ec)) continue;
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string why;
        auto catalogue = Catalogue::parse(text.str(), &why);
        if (!catalogue) {
            if (errors) errors->push_back(file.filename().string() + ": " + why);
            continue;
        }
        out.by_code_.emplace(file.stem().string(), std::move(*catalogue));
    }
    return out;
}

const Catalogue* Catalogues::find(std::string_view code) const {
    const auto it = by_code_.find(code);
    return it == by_code_.end() ? nullptr : &it->second;
}

std::vector<pb::Language> Catalogues::languages() const {
    std::vector<pb::Language> out;
    for (const auto& [code, c] : by_code_) out.push_back({code, c.language_name().empty() ? code : c.language_name()});
    return out;
}

std::vector<std::string> Catalogues::codes() const {
    std::vector<std::string> out;
    for (const auto& entry : by_code_) out.push_back(entry.first);
    return out;
}

}  // namespace pb_engine
