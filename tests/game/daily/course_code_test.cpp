// Course codes: every seed a code can name comes back from its code however the player writes it,
// and a mistyped code is refused, never read as another course.
#include "game/daily/course_code.h"

#include <gtest/gtest.h>

#include <random>

namespace {

namespace code = pb_game::course_code;
using code::refusal;

// Values at the edges of the range and of a character: the alphabet has 32 characters, so 31 is
// the last seed that fits in one and 32 the first that needs two.
const std::uint64_t seeds[] = {0, 1, 31, 32, 12345, 0x0123456789ULL, 281326835490ULL, code::largest_seed - 1,
                               code::largest_seed};

TEST(CourseCode, EverySeedComesBackFromItsCodeHoweverItIsWritten) {
    for (const std::uint64_t seed : seeds) {
        SCOPED_TRACE(seed);
        const std::string c = code::encode(seed);
        // Nine characters in groups of four, four and one, plus two dashes. It is an ASSERT
        // because the next lines index into the string.
        ASSERT_EQ(c.size(), 11u);
        EXPECT_EQ(c[4], '-');
        EXPECT_EQ(c[9], '-');
        std::string lower, spaced, bare;
        for (const char ch : c) {
            // tolower is undefined for negative values other than EOF, hence the cast through
            // unsigned char.
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            // Puts a space after every character and two in place of a dash, so 8606-5NS2-2
            // becomes "8 6 0 6", three spaces, "5 N S 2", three spaces, "2".
            spaced += ch == '-' ? std::string("  ") : std::string(1, ch) + " ";
            if (ch != '-') bare += ch;
        }
        for (const std::string& written : {c, lower, spaced, bare, " " + c + "\n"}) {
            const code::parsed p = code::parse(written);
            EXPECT_TRUE(p.ok()) << written;
            EXPECT_EQ(p.seed, seed) << written;
        }
    }
    // A fixed generator seed draws the same 2000 values on every run, so a failure can be
    // repeated.
    std::mt19937_64 random(26);
    for (int i = 0; i < 2000; ++i) {
        // An AND with largest_seed cannot exceed it, so each draw is a seed that a code can name.
        const std::uint64_t seed = random() & code::largest_seed;
        EXPECT_EQ(code::parse(code::encode(seed)).seed, seed);
    }
}

TEST(CourseCode, LookAlikesReadAsTheDigitsTheyResemble) {
    // 1 and 0 in a code may be typed as I, L and O.
    const std::string c = code::encode(0x0421084210ULL);  // every character a 0 or a 1
    std::string typed;
    // Only 0 and 1 are replaced; other characters and the dashes go through unchanged.
    for (const char ch : c) typed += ch == '0' ? 'o' : ch == '1' ? 'L' : ch;
    EXPECT_EQ(code::parse(typed).seed, 0x0421084210ULL) << c << " typed " << typed;
}

TEST(CourseCode, EveryChangedCharacterAndEverySwapOfNeighboursIsRefused) {
    const std::string alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    for (const std::uint64_t seed : seeds) {
        std::string bare;
        for (const char ch : code::encode(seed))
            if (ch != '-') bare += ch;
        // Walks all nine characters, the check character included. Each is replaced by the 31
        // others, giving 9 × 31 = 279 typos for one seed.
        for (std::size_t at = 0; at < bare.size(); ++at) {
            for (const char other : alphabet) {
                if (other == bare[at]) continue;
                std::string typo = bare;
                typo[at] = other;
                EXPECT_EQ(code::parse(typo).why, refusal::check_failed) << bare << " as " << typo;
            }
            // Equal neighbours are skipped because swapping them leaves the code as it was, and it
            // would rightly be accepted.
            if (at + 1 < bare.size() && bare[at] != bare[at + 1]) {
                std::string swapped = bare;
                std::swap(swapped[at], swapped[at + 1]);
                EXPECT_EQ(code::parse(swapped).why, refusal::check_failed) << bare << " as " << swapped;
            }
        }
    }
}

TEST(CourseCode, WhatIsNotACodeSaysWhy) {
    // Its first ten characters end in the second dash, so substr(0, 10) lacks just the check
    // character. Adding U brings the length back to normal, which leaves the letter as the only
    // ground for refusal.
    const std::string good = code::encode(12345);
    const struct {
        std::string text;
        refusal why;
    } cases[] = {
        {"", refusal::empty},
        {" - -", refusal::empty},
        {good.substr(0, 10), refusal::too_short},
        {good + "0", refusal::too_long},
        {good.substr(0, 10) + "U", refusal::bad_character},  // U is left out of the alphabet
        {"ABCD-EFGH-!", refusal::bad_character},
        {"ĞÜŞİ-ÖÇ12-3", refusal::bad_character},
    };
    for (const auto& c : cases) {
        const code::parsed p = code::parse(c.text);
        EXPECT_EQ(p.why, c.why) << c.text;
        EXPECT_FALSE(p.ok());
        EXPECT_FALSE(code::refusal_text(p.why).empty());
    }
}

}  // namespace

namespace {

TEST(CourseCode, APastedLineGivesTheCodeInIt) {
    // In base 32 the seed's digits are 8, 6, 0, 6, 5, 21, 25, 2, written 86065NS2 because N is the
    // alphabet's 21 and S its 25, counting from 0. The last 2 is the check character.
    const std::uint64_t seed = 281326835490ULL;  // 8606-5NS2-2
    for (const char* line : {"8606-5NS2-2", "Today: 8606 5ns2 2!", "play 86065NS22 with me", "code=\"8606-5NS2-2\".",
                             "\t8606 - 5NS2 - 2\n"}) {
        const auto found = code::find_in(line);
        ASSERT_TRUE(found) << line;
        EXPECT_EQ(*found, seed) << line;
    }
    // A wrong check character, a missing one and a surplus X each give no code; the X must not be
    // cut off to leave the good code before it.
    for (const char* line : {"", "Today's course", "8606-5NS2-3", "8606 5NS2", "8606-5NS2-2X"})
        EXPECT_FALSE(code::find_in(line)) << line;
}

}  // namespace
