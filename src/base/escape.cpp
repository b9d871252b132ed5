/*
 * One pass over the bytes serves both public functions, which differ only in the quoting flag and
 * the enclosing quotes.
 */
#include "base/escape.h"

namespace pb_base {

namespace {

void append_escaped(std::string& out, std::string_view text, bool quoting) {
    static constexpr char hex[] = "0123456789abcdef";
    for (const char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the control
        // test below.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '"':
            case '\\':
                if (quoting) out += '\\';
                out += c;
                break;
            default:
                if (u < 0x20 || u == 0x7f) {
                    out += "\\x";
                    // High half first, always two digits: byte 0x1b gives \x1b.
                    out += hex[u >> 4];
                    out += hex[u & 15];
                } else {
                    out += c;
                }
        }
    }
}

}  // namespace

// Not reversible: a newline and a typed backslash plus n come out alike.
std::string escape_line(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_escaped(out, text, false);
    return out;
}

std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    append_escaped(out, text, true);
    out += '"';
    return out;
}

}  // namespace pb_base
