/*
 * Reads .po files into maps from msgid to translation and answers lookups in them. Text comes in
 * through Catalogue::parse or Catalogue::read_file; both cut it at newlines and feed the same
 * Reader, whose line() gathers one entry and whose finish() stores or rejects it when the next
 * msgid or the end arrives. end() has to come last, since the final entry is pending until then.
 * Catalogues::load_dir does this for a folder and keeps each result, or the reason a file could
 * not be read, under the file's name without its extension.
 */
#include "engine/catalogue.h"

#include <sys/stat.h>

#include <array>
#include <fstream>
#include <sstream>

#include "base/escape.h"

namespace pb_engine {

namespace fs = std::filesystem;

namespace {

// Dropping \r lets files with CRLF line ends read the same, as lines are split at \n alone.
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

// The start of a text, whole characters only, to name an entry by.
std::string named(const std::string& text) {
    constexpr std::size_t most = 40;
    if (text.size() <= most) return pb_base::quoted(text);
    // text[end] is the first byte dropped. If it is a UTF-8 continuation byte the cut falls inside
    // a character, so end steps back to where that character starts: one at bytes 39 and 40 moves
    // the cut to 39.
    std::size_t end = most;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return pb_base::quoted(text.substr(0, end) + "…");
}

std::string kib(std::size_t bytes) { return std::to_string(bytes >> 10) + " KiB"; }
std::string mib(std::size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

}  // namespace

// Takes a catalogue a line at a time. Only the first `keep` bytes of a line are handed over: no
// string of a longer line could be short enough to take.
class Catalogue::Reader {
public:
    // 2 * 4096 + 64 = 8256 bytes. A text of 4096 bytes takes 8192 when every byte is escaped,
    // which leaves 64 for the keyword, the quotes and blanks.
    static constexpr std::size_t keep = 2 * max_text + 64;

    explicit Reader(std::vector<std::string>* problems) : problems_(problems) {}

    void line(std::string_view raw, bool too_long) {
        ++line_no_;
        if (stopped_) return;
        const std::string_view line = trim(raw);
        // A blank line or a comment leaves part_ as it is, so the strings of an entry may continue
        // after it.
        if (line.empty() || line.front() == '#') return;
        std::string_view rest;
        if (line.rfind("msgid ", 0) == 0) {
            finish();
            have_id_ = true;
            entry_line_ = line_no_;
            part_ = Part::id;
            rest = line.substr(6);
        } else if (line.rfind("msgstr ", 0) == 0) {
            if (!have_id_) {
                alone("msgstr without its msgid");
                part_ = Part::orphan;
                return;
            }
            if (have_str_) return fault("a second msgstr");
            have_str_ = true;
            part_ = Part::str;
            rest = line.substr(7);
        } else if (line.front() == '"') {
            if (part_ == Part::orphan) return;  // told with the line it belongs to
            if (part_ == Part::none) return alone("a string outside an entry");
            rest = line;
        } else {
            const std::string what = "not part of a catalogue: " + pb_base::escape_line(line.substr(0, 40));
            if (!have_id_) {
                alone(what);
                part_ = Part::orphan;
                return;
            }
            return fault(what);
        }
        std::string& into = part_ == Part::id ? id_ : str_;
        const char* which = part_ == Part::id ? "the msgid" : "the translation";
        if (too_long) return fault(std::string(which) + " is longer than " + kib(max_text));
        std::string piece;
        if (!unquote(trim(rest), &piece)) return fault("a string must be in double quotes");
        // A fault leaves part_ unchanged, so later strings of the entry still arrive here; they
        // must not add to a text already given up.
        if (bad_) return;
        if (into.size() + piece.size() > max_text) {
            if (part_ == Part::id) id_ = (id_ + piece).substr(0, 64);  // enough to name it by
            return fault(std::string(which) + " is longer than " + kib(max_text));
        }
        // Tells the header's msgid "" from an msgid whose string could not be read: id_ is empty
        // in both cases, and finish() chooses its words by this flag.
        if (part_ == Part::id) id_read_ = true;
        into += piece;
    }

    // Whatever read to the end of the file. `scan_cut` when the file went on past what is read.
    Catalogue end(bool scan_cut) {
        finish();
        if (scan_cut && !stopped_)
            tell("the file is longer than " + mib(max_scan) + "; what follows line " + std::to_string(line_no_) +
                 " is left out");
        // told_ counts past the limit: with 23 lines told, 20 are kept and the last one says "and
        // 3 more left out".
        if (problems_ && told_ > max_problems)
            problems_->push_back("and " + std::to_string(told_ - max_problems) + " more left out");
        return std::move(out_);
    }

private:
    enum class Part { none, id, str, orphan };

    void tell(const std::string& line) {
        if (problems_ && told_ < max_problems) problems_->push_back(line);
        ++told_;
    }
    // A line that belongs to no entry.
    void alone(const std::string& what) { tell("line " + std::to_string(line_no_) + ": " + what + "; left out"); }
    // The first fault of an entry leaves it out; its text is no longer kept.
    void fault(const std::string& what) {
        if (bad_) return;
        bad_ = "line " + std::to_string(line_no_) + ": " + what;
        // id_ is kept, because finish() names the entry by it.
        str_.clear();
    }

    // Runs at each msgid and at the end. With no entry open it only resets the state.
    void finish() {
        if (have_id_) {
            if (!bad_ && !have_str_) bad_ = "line " + std::to_string(entry_line_) + ": msgid without msgstr";
            if (bad_) {
                const std::string entry = !id_.empty() ? "the entry " + named(id_)
                                          : id_read_  ? std::string("the header")
                                                      : std::string("its entry");
                tell(*bad_ + "; " + entry + " is left out");
            } else if (id_.empty()) {
                // unquote() has already turned each \n escape into a real line break, so the
                // header splits into its fields here. It is neither stored in entries_ nor counted
                // in total_.
                std::istringstream header(str_);
                for (std::string h; std::getline(header, h);)
                    if (h.rfind("X-Language-Name:", 0) == 0) out_.name_ = std::string(trim(std::string_view(h).substr(16)));
            } else if (total_ + id_.size() + str_.size() > max_total) {
                tell("line " + std::to_string(entry_line_) + ": the catalogue holds more than " + mib(max_total) +
                     " of text; the entries from here on are left out");
                stopped_ = true;
            } else {
                total_ += id_.size() + str_.size();
                // A repeated msgid replaces the earlier translation, while total_ has counted
                // both.
                out_.entries_[id_] = str_;
            }
        }
        id_.clear();
        str_.clear();
        bad_.reset();
        have_id_ = have_str_ = id_read_ = false;
        part_ = Part::none;
    }

    std::vector<std::string>* problems_;
    Catalogue out_;
    Part part_ = Part::none;
    std::string id_, str_;
    // Holds the first fault of the open entry; while it is set, the entry will be left out.
    std::optional<std::string> bad_;
    bool have_id_ = false, have_str_ = false, id_read_ = false, stopped_ = false;
    int line_no_ = 0, entry_line_ = 0;
    std::size_t total_ = 0, told_ = 0;
};

Catalogue Catalogue::parse(std::string_view text, std::vector<std::string>* problems) {
    Reader reader(problems);
    std::size_t pos = 0;
    // With <= the text after the last newline is a line too: "a\n" gives "a" and then an empty
    // line, which line() skips.
    while (pos <= text.size()) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        const std::string_view line = text.substr(pos, end - pos);
        reader.line(line.substr(0, Reader::keep), line.size() > Reader::keep);
        pos = end + 1;
    }
    return reader.end(false);
}

std::optional<Catalogue> Catalogue::read_file(const fs::path& file, std::vector<std::string>* problems, std::string* why) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        if (why) *why = "is not a regular file";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (why) *why = "cannot be read";
        return std::nullopt;
    }
    Reader reader(problems);
    std::string line;
    bool too_long = false;
    std::size_t scanned = 0;
    bool cut = false;
    std::array<char, 65536> piece{};
    // The last, short read sets the stream's fail state but still delivers bytes, so gcount()
    // decides, not the stream.
    while (!cut && in.read(piece.data(), piece.size()).gcount() > 0) {
        const auto got = static_cast<std::size_t>(in.gcount());
        const auto n = std::min(got, max_scan - scanned);
        scanned += n;
        // A file of exactly max_scan bytes is not cut; peek() finds out whether another byte
        // follows. peek() also resets gcount(), which is why got was taken before.
        cut = n < got || (scanned == max_scan && in.peek() != std::char_traits<char>::eof());
        for (std::size_t i = 0; i < n; ++i) {
            if (piece[i] == '\n') {
                reader.line(line, too_long);
                line.clear();
                too_long = false;
            } else if (line.size() < Reader::keep) {
                line += piece[i];
            } else {
                too_long = true;
            }
        }
    }
    // The last line may lack its newline. After a cut it may be only half a line, so it is
    // dropped.
    if (!cut) reader.line(line, too_long);
    return reader.end(cut);
}

// May return a reference to the argument itself, so the caller must keep text alive as long as the
// result is used.
const std::string& Catalogue::translate(const std::string& text) const {
    const auto it = entries_.find(text);
    return it == entries_.end() || it->second.empty() ? text : it->second;
}

Catalogues Catalogues::load_dir(const fs::path& dir, std::vector<std::string>* errors) {
    Catalogues out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& file = it->path();
        if (file.extension() != ".po") continue;
        const std::string name = pb_base::escape_line(file.filename().string());
        std::vector<std::string> problems;
        std::string why;
        auto catalogue = Catalogue::read_file(file, &problems, &why);
        if (errors)
            for (const std::string& p : problems) errors->push_back(name + ": " + p);
        if (!catalogue) {
            if (errors) errors->push_back(name + ": " + why);
            // The key is the plain stem, as in by_code_, so that why_missing() finds it by the
            // same code; only the message carries the escaped name.
            out.unreadable_.emplace(file.stem().string(), name + " " + why);
            continue;
        }
        out.by_code_.emplace(file.stem().string(), std::move(*catalogue));
    }
    return out;
}

// The pointer leads into by_code_ and must not outlive that entry.
const Catalogue* Catalogues::find(std::string_view code) const {
    const auto it = by_code_.find(code);
    return it == by_code_.end() ? nullptr : &it->second;
}

std::string Catalogues::why_missing(std::string_view code) const {
    const auto it = unreadable_.find(code);
    return it == unreadable_.end() ? std::string() : it->second;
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
