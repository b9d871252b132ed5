/*
 * Converts a 40-bit seed to a nine-character code and back, and picks a code out of longer text.
 * encode cuts the seed into 5-bit values and appends a check; parse gathers the values again, runs
 * the same check over all nine and either rebuilds the seed or says why not. find_in joins
 * neighbouring words and leaves the verdict on each candidate to parse.
 */
#include "game/daily/course_code.h"

#include <array>

#include "platform/text.h"

namespace pb_game::course_code {

namespace {

// A character's index is its value, 0 to 31, so the order is part of the format: changing it would
// alter what existing codes mean. I, L, O and U are absent; value_of maps the first three to
// digits, while U is refused.
constexpr std::string_view alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr int data_characters = 8;
constexpr int code_characters = data_characters + 1;

// The value of a character as typed, or -1.
int value_of(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == 'O') return 0;
    if (c == 'I' || c == 'L') return 1;
    const std::size_t at = alphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// Doubling in GF(32) (x^5 + x^2 + 1): the step x∘y = 2x + y is a quasigroup in which
// (c∘x)∘y = (c∘y)∘x only when x = y, so every changed character and every swap of two
// neighbours changes the check.
int twice(int x) {
    // Keeps the result within five bits: 16 doubles to 32, which has bit 0x20 set, and 32 ^ 0x25
    // gives 5.
    x <<= 1;
    return (x & 0x20) ? (x ^ 0x25) : x;
}

int check_of(const std::array<int, code_characters>& values, int count) {
    int interim = 0;
    for (int i = 0; i < count; ++i) interim = twice(interim) ^ values[static_cast<std::size_t>(i)];
    return interim;
}

}  // namespace

std::string encode(std::uint64_t seed) {
    std::array<int, code_characters> values{};
    for (int i = data_characters - 1; i >= 0; --i) {
        // Filled from the end, so the first character carries the highest five bits.
        values[static_cast<std::size_t>(i)] = static_cast<int>(seed & 31);
        seed >>= 5;
    }
    // The check makes the whole run end on 0.
    values[data_characters] = twice(check_of(values, data_characters));
    std::string out;
    for (int i = 0; i < code_characters; ++i) {
        if (i == 4 || i == 8) out += '-';
        out += alphabet[static_cast<std::size_t>(values[static_cast<std::size_t>(i)])];
    }
    return out;
}

parsed parse(std::string_view text) {
    std::array<int, code_characters> values{};
    int count = 0;
    bool bad = false;
    for (const char c : text) {
        if (c == ' ' || c == '-' || c == '\t' || c == '\n' || c == '\r') continue;
        const int v = value_of(c);
        if (v < 0) bad = true;
        else if (count < code_characters) values[static_cast<std::size_t>(count)] = v;
        // Counts past nine, and counts bad characters too, while the guard above keeps writes
        // inside the array; the exact total then tells too short from too long.
        ++count;
    }
    if (count == 0) return {refusal::empty};
    // Tested before the lengths, so a foreign character is reported whatever the length.
    if (bad) return {refusal::bad_character};
    if (count < code_characters) return {refusal::too_short};
    if (count > code_characters) return {refusal::too_long};
    if (check_of(values, code_characters) != 0) return {refusal::check_failed};
    std::uint64_t seed = 0;
    for (int i = 0; i < data_characters; ++i) seed = (seed << 5) | static_cast<std::uint64_t>(values[static_cast<std::size_t>(i)]);
    return {refusal::none, seed};
}

std::optional<std::uint64_t> find_in(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    // Runs one step past the end so that a word touching the end is stored too.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const bool part = i < text.size() && (value_of(text[i]) >= 0 || text[i] == '-');
        if (part) continue;
        if (i > start) words.push_back(text.substr(start, i - start));
        start = i + 1;
    }
    for (std::size_t first = 0; first < words.size(); ++first) {
        std::string joined;
        for (std::size_t last = first; last < words.size(); ++last) {
            joined += words[last];
            std::size_t characters = 0;
            for (const char c : joined) characters += c != '-';
            // More words can only add characters, so this start is given up. In "course:
            // 8606-5NS2-2" the U splits off "co" and "rse"; joined to the code they exceed nine,
            // and the code is found when the start reaches it.
            if (characters > code_characters) break;
            if (characters == code_characters)
                if (const parsed p = parse(joined); p.ok()) return p.seed;
        }
    }
    return std::nullopt;
}

std::string refusal_text(refusal why) {
    switch (why) {
        case refusal::none: return {};
        case refusal::empty: return pb::player_text("Bir parkur kodu yaz ya da yapıştır");
        case refusal::too_short: return pb::player_text("Kod kısa: 9 karakter olmalı");
        case refusal::too_long: return pb::player_text("Kod uzun: 9 karakter olmalı");
        case refusal::bad_character: return pb::player_text("Kodda olmayan bir karakter var");
        case refusal::check_failed: return pb::player_text("Bu kod tutmuyor: bir karakter yanlış yazılmış");
    }
    return {};
}

}  // namespace pb_game::course_code
