// The catalogues of the game's texts: one gettext .po file per language in assets/lang/ (en.po,
// tr.po, ...). The scenes are written in Turkish and each text of a scene is its own msgid; a
// catalogue gives the text for its language. A language is added by adding a file.
//
// The reader takes the part of the format the game uses: comments, msgid, msgstr, strings
// continued on the next lines, and the escapes \n \t \" \\. A text without a translation (absent,
// or an empty msgstr) is shown as the scene has it.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings.h"

namespace pb_engine {

class Catalogue {
public:
    // Nothing, with "line N: what", when the text is not a catalogue.
    [[nodiscard]] static std::optional<Catalogue> parse(std::string_view text, std::string* why);

    // The translation, or `text` itself when there is none.
    [[nodiscard]] const std::string& translate(const std::string& text) const;
    // msgid -> msgstr, empty msgstr included; the header entry left out.
    [[nodiscard]] const std::map<std::string, std::string, std::less<>>& entries() const { return entries_; }
    // From the header's "X-Language-Name:" line; empty when there is none.
    [[nodiscard]] const std::string& language_name() const { return name_; }

private:
    std::map<std::string, std::string, std::less<>> entries_;
    std::string name_;
};

class Catalogues {
public:
    // Reads every NAME.po of `dir`; a file that does not parse is left out and named in `errors`.
    [[nodiscard]] static Catalogues load_dir(const std::filesystem::path& dir, std::vector<std::string>* errors);

    [[nodiscard]] const Catalogue* find(std::string_view code) const;
    // By code, the name from the file (the code when it has none).
    [[nodiscard]] std::vector<pb::Language> languages() const;
    [[nodiscard]] std::vector<std::string> codes() const;

private:
    std::map<std::string, Catalogue, std::less<>> by_code_;
};

}  // namespace pb_engine
