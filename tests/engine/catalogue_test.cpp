// The reader of the text catalogues.
#include "engine/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

using pb_engine::Catalogue;

// The input is a raw string, so the reader itself gets the backslashes and has to undo the
// escapes. A string on a line of its own continues the one before it, even when indented, and the
// pieces are joined without a space: "Uzun " and "metin" give "Uzun metin".
TEST(Catalogue, ReadsEntriesContinuedStringsEscapesAndTheHeader) {
    std::vector<std::string> problems;
    const auto c = Catalogue::parse(R"(# a comment
msgid ""
msgstr ""
"Language: tr\n"
"X-Language-Name: Türkçe\n"

#: 00_main_menu.json
msgid "Oyna"
msgstr "Play"

msgid "Uzun "
"metin"
msgstr "Long "
   "text"

msgid "Tırnak \"içinde\"\tsekme\\"
msgstr "Quote \"inside\"\ttab\\"

msgid "Boş"
msgstr ""
)",
                                    &problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(c.language_name(), "Türkçe");
    // The four are Oyna, Uzun metin, the quoted one and Boş: an entry with an empty translation is
    // still kept as an entry.
    EXPECT_EQ(c.entries().size(), 4u) << "the header is no entry";
    EXPECT_EQ(c.translate("Oyna"), "Play");
    EXPECT_EQ(c.translate("Uzun metin"), "Long text");
    EXPECT_EQ(c.translate("Tırnak \"içinde\"\tsekme\\"), "Quote \"inside\"\ttab\\");
    EXPECT_EQ(c.translate("Boş"), "Boş") << "an empty translation shows the scene's text";
    // A text that is in no entry also comes back unchanged, so a caller always has something to
    // show.
    EXPECT_EQ(c.translate("Yok"), "Yok");
}

// Each entry that cannot be taken is left out on its own and named; the good entry after it stays.
TEST(Catalogue, ABadEntryIsLeftOutAloneNamingItsLine) {
    // Added after each bad text, to show that the reader picks up again at the next msgid.
    const std::string good = "msgid \"Oyna\"\nmsgstr \"Play\"\n";
    // One byte past the cap, the smallest length that is refused.
    const std::string long_text(Catalogue::max_text + 1, 'x');
    // The number is that of the line where the trouble shows. For a msgid without msgstr that is
    // the msgid's own line; for a text split in two, max_text - 9 bytes and then 10 more, it is
    // the line that crosses the cap. A long msgid is cut to 40 bytes in the message: in "Çok uzun
    // … baytta" the letters Ç, ı and ı take two bytes each, so 37 characters remain.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"msgid \"a\"\nmsgid \"b\"\nmsgstr \"c\"\n", "line 1: msgid without msgstr; the entry \"a\" is left out"},
        {"msgid \"a\"\n", "line 1: msgid without msgstr; the entry \"a\" is left out"},
        {"msgstr \"a\"\n\"more\"\n", "line 1: msgstr without its msgid; left out"},
        {"msgid \"a\"\nmsgstr \"b\"\nmsgstr \"c\"\n", "line 3: a second msgstr; the entry \"a\" is left out"},
        {"\"stray\"\n", "line 1: a string outside an entry; left out"},
        {"msgid a\nmsgstr \"b\"\n", "line 1: a string must be in double quotes; its entry is left out"},
        {"msgid \"a\\q\"\nmsgstr \"b\"\n", "line 1: a string must be in double quotes; its entry is left out"},
        {"msgid \"a\"\nmsgstr \"b\"\nmsgctxt \"c\"\n", "line 3: not part of a catalogue: msgctxt \"c\"; the entry \"a\" is left out"},
        {"msgid \"Uzun\"\nmsgstr \"" + long_text + "\"\n",
         "line 2: the translation is longer than 4 KiB; the entry \"Uzun\" is left out"},
        {"msgid \"Uzun\"\nmsgstr \"" + long_text.substr(10) + "\"\n\"" + long_text.substr(0, 10) + "\"\n",
         "line 3: the translation is longer than 4 KiB; the entry \"Uzun\" is left out"},
        {"msgid \"Uzun\"\nmsgstr \"" + std::string(3 * Catalogue::max_text, 'y') + "\"\n",
         "line 2: the translation is longer than 4 KiB; the entry \"Uzun\" is left out"},
        {"msgid \"" + long_text + "\"\nmsgstr \"\"\n",
         "line 1: the msgid is longer than 4 KiB; the entry \"" + long_text.substr(0, 40) + "…\" is left out"},
        {"msgid \"\"\nmsgstr \"\x01\"\n\"X-Language-Name: \\q\"\n",
         "line 3: a string must be in double quotes; the header is left out"},
        {"msgid \"Çok uzun bir metin ki adı kırk bayttan fazla tutar\"\n",
         "line 1: msgid without msgstr; the entry \"Çok uzun bir metin ki adı kırk baytta…\" is left out"},
        {"msgid \"a\\nb\"\nmsgstr x\n", "line 2: a string must be in double quotes; the entry \"a\\nb\" is left out"},
    };
    for (const auto& [text, expected] : cases) {
        std::vector<std::string> problems;
        const Catalogue c = Catalogue::parse(text + good, &problems);
        // Exactly one problem for each text: further lines of an entry already given up, such as
        // "more" in the third case, are not reported again.
        EXPECT_EQ(problems, std::vector<std::string>{expected}) << text;
        EXPECT_EQ(c.translate("Oyna"), "Play") << "the next entry stands: " << text;
        // One entry is the good one. The first case has a second, because its "b" is complete and
        // stays although "a" before it is dropped.
        EXPECT_EQ(c.entries().size(), 1u + (text.find("msgid \"b\"") != std::string::npos)) << text;
    }
}

// However much a file holds, a catalogue keeps a bounded amount, and says where it stopped.
TEST(Catalogue, WhatOneCatalogueHoldsIsBounded) {
    std::string many;
    // Thirty msgids without a msgstr, so thirty problems, one more than a list can hold many times
    // over.
    for (int i = 0; i < 30; ++i) many += "msgid \"x" + std::to_string(i) + "\"\n";
    std::vector<std::string> problems;
    (void)Catalogue::parse(many, &problems);
    // The list keeps max_problems messages and one closing line. The closing line counts 10 of the
    // 30, so 20 were kept in full.
    ASSERT_EQ(problems.size(), Catalogue::max_problems + 1);
    EXPECT_EQ(problems.back(), "and 10 more left out");

    std::string full;
    // Eight bytes below the cap, which leaves room for the number that makes each msgid different.
    const std::string text(Catalogue::max_text - 8, 't');
    int n = 0;
    // Adds entries until their estimated size passes the total. At 4 KiB and 1 MiB an entry counts
    // 2 * 4088 + 4 = 8180 bytes, so the loop stops at n = 129.
    for (std::size_t bytes = 0; bytes <= Catalogue::max_total; bytes += 2 * text.size() + 4, ++n)
        full += "msgid \"" + std::to_string(n) + text + "\"\nmsgstr \"" + text + "\"\n";
    problems.clear();
    const Catalogue c = Catalogue::parse(full, &problems);
    // Reaching the total gives one message for all that follows, not one for each entry left out.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(": the catalogue holds more than 1 MiB of text; the entries from here on are left out"),
              std::string::npos) << problems[0];
    EXPECT_LT(c.entries().size(), static_cast<std::size_t>(n));
    // The lower bound shows that the reader stopped near the limit and did not drop the whole
    // catalogue.
    EXPECT_GT(c.entries().size(), static_cast<std::size_t>(n) - 4);

    pb_test::TempDir dir;
    const auto file = dir.path() / "big.po";
    std::ofstream(file) << "msgid \"Oyna\"\nmsgstr \"Play\"\n";
    std::filesystem::resize_file(file, Catalogue::max_scan + 100);  // zero bytes after: one line past the cap
    problems.clear();
    std::string why;
    const auto read = Catalogue::read_file(file, &problems, &why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(read->translate("Oyna"), "Play");
    EXPECT_EQ(problems, std::vector<std::string>{"the file is longer than 64 MiB; what follows line 2 is left out"});
}

// The code of a language is its file name without .po. A bad entry in xx.po costs that entry
// alone, while yy.po is a directory and gives no language. notes.txt is passed over without an
// error, though its content would be faulty in a catalogue.
TEST(Catalogue, ADirectoryGivesOneLanguagePerFileAndAFileWithABadEntryKeepsTheRest) {
    pb_test::TempDir dir;
    std::ofstream(dir.path() / "en.po") << "msgid \"\"\nmsgstr \"X-Language-Name: English\\n\"\nmsgid \"Oyna\"\nmsgstr \"Play\"\n";
    std::ofstream(dir.path() / "de.po") << "msgid \"Oyna\"\nmsgstr \"Spielen\"\n";
    std::ofstream(dir.path() / "xx.po") << "msgid \"Oyna\"\nmsgid \"Çık\"\nmsgstr \"Quit\"\n";
    std::filesystem::create_directory(dir.path() / "yy.po");
    std::ofstream(dir.path() / "notes.txt") << "msgid";
    std::vector<std::string> errors;
    const auto all = pb_engine::Catalogues::load_dir(dir.path(), &errors);
    EXPECT_EQ(all.codes(), (std::vector<std::string>{"de", "en", "xx"}));
    ASSERT_EQ(all.languages().size(), 3u);
    EXPECT_EQ(all.languages()[0].name, "de") << "no name in the file: its code";
    EXPECT_EQ(all.languages()[1].name, "English");
    EXPECT_EQ(all.find("de")->translate("Oyna"), "Spielen");
    EXPECT_EQ(all.find("xx")->translate("Çık"), "Quit");
    // Sorted before comparing, because a directory may be listed in any order.
    std::sort(errors.begin(), errors.end());
    EXPECT_EQ(errors, (std::vector<std::string>{"xx.po: line 1: msgid without msgstr; the entry \"Oyna\" is left out",
                                                "yy.po: is not a regular file"}));
    // The reason a language is missing can still be asked for after loading. For zz there was no
    // file at all, so the answer is empty.
    EXPECT_EQ(all.why_missing("yy"), "yy.po is not a regular file");
    EXPECT_EQ(all.why_missing("zz"), "");
}

}  // namespace
