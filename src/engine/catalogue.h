// The catalogues of the game's texts: one gettext .po file per language in assets/lang/ (en.po,
// tr.po, ...). The scenes are written in Turkish and each text of a scene is its own msgid; a
// catalogue gives the text for its language. A language is added by adding a file.
//
// The reader takes the part of the format the game uses: comments, msgid, msgstr, strings
// continued on the next lines, and the escapes \n \t \" \\. A text without a translation (absent,
// or an empty msgstr) is shown as the scene has it.
//
// An entry runs from its msgid to the next one. An entry the reader cannot take (no msgstr, a line
// it does not know, a bad string, a text longer than `max_text`) is left out on its own, with one
// line naming it; the rest of the catalogue stands. What one catalogue holds is bounded too: at
// most `max_total` bytes of text, and the first `max_scan` bytes of its file are read.
#pragma once

#include <cstddef>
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
    static constexpr std::size_t max_text = 4096;                  // bytes of one msgid or msgstr
    static constexpr std::size_t max_total = std::size_t{1} << 20;  // bytes of text in one catalogue
    static constexpr std::size_t max_scan = std::size_t{64} << 20;  // bytes of a file that are read
    static constexpr std::size_t max_problems = 20;                 // lines about one catalogue

    // Every entry that reads; each one that does not is named in `problems` ("line N: what"), at
    // most `max_problems` of them and then one line with the count of the rest.
    [[nodiscard]] static Catalogue parse(std::string_view text, std::vector<std::string>* problems);
    // The same from a file, read a piece at a time; nothing, with the reason, when it cannot be read.
    [[nodiscard]] static std::optional<Catalogue> read_file(const std::filesystem::path& file,
                                                            std::vector<std::string>* problems, std::string* why);

    // The translation, or `text` itself when there is none.
    [[nodiscard]] const std::string& translate(const std::string& text) const;
    // msgid -> msgstr, empty msgstr included; the header entry left out.
    [[nodiscard]] const std::map<std::string, std::string, std::less<>>& entries() const { return entries_; }
    // From the header's "X-Language-Name:" line; empty when there is none.
    [[nodiscard]] const std::string& language_name() const { return name_; }

private:
    class Reader;
    std::map<std::string, std::string, std::less<>> entries_;
    std::string name_;
};

class Catalogues {
public:
    // Reads every NAME.po of `dir`. Each line about an entry left out, or a file that could not be
    // read at all, goes to `errors` with the file's name first.
    [[nodiscard]] static Catalogues load_dir(const std::filesystem::path& dir, std::vector<std::string>* errors);

    [[nodiscard]] const Catalogue* find(std::string_view code) const;
    // Why the catalogue of `code` is missing when its file is there but could not be read; else empty.
    [[nodiscard]] std::string why_missing(std::string_view code) const;
    // By code, the name from the file (the code when it has none).
    [[nodiscard]] std::vector<pb::Language> languages() const;
    [[nodiscard]] std::vector<std::string> codes() const;

private:
    std::map<std::string, Catalogue, std::less<>> by_code_;
    std::map<std::string, std::string, std::less<>> unreadable_;
};

}  // namespace pb_engine
