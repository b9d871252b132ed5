#include "base/json_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

#include "base/escape.h"
#include "base/log.h"

namespace pb_base {

namespace {

using nlohmann::json;

// Builds the document as nlohmann's own DOM parser does, keeping the path of the value being read.
class Builder final : public nlohmann::json_sax<json> {
public:
    explicit Builder(int max_depth) : max_depth_(max_depth) {}

    bool null() override { return put(json(nullptr)); }
    bool boolean(bool v) override { return put(json(v)); }
    bool number_integer(number_integer_t v) override { return put(json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return put(json(v)); }
    bool number_float(number_float_t v, const string_t&) override {
        if (!std::isfinite(v)) return refuse("a number outside the range of a double");
        return put(json(v));
    }
    bool string(string_t& v) override { return put(json(std::move(v))); }
    bool binary(binary_t&) override { return refuse("binary data"); }
    bool start_object(std::size_t) override { return open(json::object()); }
    bool key(string_t& k) override {
        frames_.back().key = k;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(json::array()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) override {
        if (e.id == 406) return refuse("a number outside the range of a double");
        syntax_ = true;
        at_end_ = position >= length_;
        return refuse(where_in_text(e.what()) + syntax_words(e.what(), token, position));
    }
    [[nodiscard]] bool at_end() const { return at_end_; }
    // The text ended at a NUL byte at `position` (the parser reads no further).
    void nul_at(std::string_view text, std::size_t position) {
        syntax_ = true;
        error_.clear();
        refuse(line_and_column(text, position) +
               (done() ? "more after the end of the document (a NUL byte)" : "a NUL byte, which no JSON text holds"));
    }
    void set_length(std::size_t n) { length_ = n; }

    [[nodiscard]] json take() { return std::move(root_); }
    [[nodiscard]] const std::string& error() const { return error_; }
    [[nodiscard]] bool syntax() const { return syntax_; }

private:
    struct Frame {
        json* value;
        std::string key;  // of the member being read, in an object
    };

    // The whole document has been read: nothing may follow it.
    [[nodiscard]] bool done() const { return frames_.empty() && started_; }

    // "line 3, column 7: " as the parser counts them (its numbers, not its words).
    static std::string where_in_text(const std::string& what) {
        const auto at = what.find("at line ");
        if (at == std::string::npos) return {};
        const auto colon = what.find(':', at);
        return what.substr(at + 3, colon == std::string::npos ? std::string::npos : colon - at - 3) + ": ";
    }
    static std::string line_and_column(std::string_view text, std::size_t position) {
        const std::string_view before = text.substr(0, position);
        const auto lines = std::count(before.begin(), before.end(), '\n');
        const auto last = before.rfind('\n');
        const std::size_t column = last == std::string_view::npos ? position + 1 : position - last;
        return "line " + std::to_string(lines + 1) + ", column " + std::to_string(column) + ": ";
    }

    // What is wrong, in the game's words; the parser's own text only tells the cases apart.
    std::string syntax_words(const std::string& what, const std::string& token, std::size_t position) const {
        if (done()) return "more after the end of the document";
        if (position >= length_ || what.find("end of input") != std::string::npos)
            return "the text ends before the document does";
        if (what.find("control character") != std::string::npos)
            return "a control character in a string (write it as an escape, such as \\n)";
        if (what.find("UTF-8") != std::string::npos) return "bytes in a string that are not UTF-8";
        if (what.find("surrogate") != std::string::npos || what.find("\\u") != std::string::npos)
            return "a \\u escape in a string that names no character";
        if (what.find("backslash") != std::string::npos) return "an escape in a string that JSON does not have";
        // The word that went wrong (after the last space or bracket before it), at most a few bytes:
        // enough to find the place, and never a whole line of the file.
        const auto cut = token.size() > 1 ? token.find_last_of(" \t\r\n,:[{", token.size() - 2) : std::string::npos;
        std::string word = cut == std::string::npos ? token : token.substr(cut + 1);
        if (word.size() > 24) word = "…" + word.substr(word.size() - 24);
        return "unexpected " + pb_base::quoted(word);
    }

    std::string path() const {
        std::string out;
        for (std::size_t i = 0; i < frames_.size(); ++i) {
            const Frame& f = frames_[i];
            // An open container below this one is its last element; else the next one is being read.
            const bool inside = i + 1 < frames_.size();
            if (f.value->is_array()) {
                out += '[';
                out += std::to_string(f.value->size() - (inside ? 1 : 0));
                out += ']';
            }
            else {
                if (!out.empty()) out += '.';
                out += f.key;
            }
        }
        return out.empty() ? "top level" : out;
    }

    bool refuse(const std::string& what) {
        if (error_.empty()) error_ = path() + ": " + what;
        return false;
    }

    json* place(json&& v) {
        if (frames_.empty()) {
            started_ = true;
            root_ = std::move(v);
            return &root_;
        }
        json& parent = *frames_.back().value;
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        json& slot = parent[frames_.back().key];
        slot = std::move(v);
        return &slot;
    }
    bool put(json&& v) {
        place(std::move(v));
        return true;
    }
    bool open(json&& container) {
        if (static_cast<int>(frames_.size()) >= max_depth_)
            return refuse("nested deeper than " + std::to_string(max_depth_) + " arrays and objects");
        json* placed = place(std::move(container));
        frames_.push_back({placed, {}});
        return true;
    }
    bool close() {
        frames_.pop_back();
        return true;
    }

    int max_depth_;
    json root_;
    std::vector<Frame> frames_;
    std::string error_;
    bool syntax_ = false;
    bool started_ = false;
    bool at_end_ = false;  // the error came at the end of the text read
    std::size_t length_ = 0;
};

}  // namespace

// The log's own escaping: one rule for every text that must stay on one line.

std::optional<json> parse_json(std::string_view text, const JsonLimits& limits, std::string* error) {
    Builder builder(limits.max_depth);
    // The parser takes a NUL byte for the end of the text, so what follows one would go unread: the
    // text is read up to it, and the NUL itself is refused.
    const std::size_t nul = text.find('\0');
    const std::string_view read = text.substr(0, nul);
    builder.set_length(read.size());
    bool ok = json::sax_parse(read.begin(), read.end(), &builder, json::input_format_t::json, true);
    if (nul != std::string_view::npos && (builder.error().empty() || builder.at_end())) {
        builder.nul_at(text, nul);
        ok = false;
    }
    if (!ok || !builder.error().empty()) {
        // Keys in the path are the file's own text: a newline in one must not split the line.
        const std::string what = escape_line(builder.error());
        if (error) *error = builder.syntax() || what.empty() ? "not valid JSON: " + what : what;
        return std::nullopt;
    }
    return builder.take();
}

std::optional<json> read_json_file(const std::filesystem::path& file, const JsonLimits& limits, std::string* error) {
    auto refuse = [&](const std::string& why) -> std::optional<json> {
        if (error) *error = why;
        return std::nullopt;
    };
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return refuse("cannot be read");
    if (S_ISDIR(st.st_mode)) return refuse("is a directory, not a file");
    if (!S_ISREG(st.st_mode)) return refuse("is not a regular file");
    if (static_cast<std::size_t>(st.st_size) > limits.max_bytes)
        return refuse("is larger than " + std::to_string(limits.max_bytes >> 20) + " MB");
    std::ifstream in(file, std::ios::binary);
    if (!in) return refuse("cannot be read");
    std::string text;
    text.resize(static_cast<std::size_t>(st.st_size));
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (static_cast<std::size_t>(in.gcount()) != text.size()) return refuse("cannot be read");
    return parse_json(text, limits, error);
}

}  // namespace pb_base
