// Texts the player reads, written in code. The scenes' texts are catalogue entries as they stand;
// a text made in code is marked with player_text so that scripts/update_translations.py and the
// catalogue test find it, and the front end shows it through the player's catalogue.
//
// A text with values in it (a count, a file name) is a template and its values: "{0} coins" and
// "80". player_text_with packs them into one string, which the front end takes apart, translates
// by the template alone and fills in; a log line or the headless runner fills them in untranslated.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

// Stands between the template and each value; no text the player reads contains it.
inline constexpr char text_value_mark = '\x1f';

// The text as it is: the mark that makes it a catalogue entry.
constexpr const char* player_text(const char* msgid) { return msgid; }

[[nodiscard]] inline std::string player_text_with(std::string_view msgid, std::initializer_list<std::string_view> values) {
    std::string out(msgid);
    for (std::string_view v : values) {
        out += text_value_mark;
        for (const char c : v) out += c == text_value_mark ? ' ' : c;
    }
    return out;
}

struct TextParts {
    std::string_view msgid;
    std::vector<std::string_view> values;
};

[[nodiscard]] inline TextParts split_player_text(std::string_view text) {
    TextParts parts;
    std::size_t at = text.find(text_value_mark);
    parts.msgid = text.substr(0, at);
    while (at != std::string_view::npos) {
        const std::size_t next = text.find(text_value_mark, at + 1);
        parts.values.push_back(text.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1));
        at = next;
    }
    return parts;
}

// {0}, {1}... of `pattern` replaced by the values; any other brace stays as it is.
[[nodiscard]] inline std::string fill_text_values(std::string_view pattern, const std::vector<std::string_view>& values) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' && pattern[i + 1] >= '0' &&
            pattern[i + 1] <= '9' && static_cast<std::size_t>(pattern[i + 1] - '0') < values.size()) {
            out += values[static_cast<std::size_t>(pattern[i + 1] - '0')];
            i += 2;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace pb
