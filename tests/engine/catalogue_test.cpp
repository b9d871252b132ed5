// The reader of the text catalogues.
#include "engine/catalogue.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/test_support.h"

namespace {

using pb_engine::Catalogue;

TEST(Catalogue, ReadsEntriesContinuedStringsEscapesAndTheHeader) {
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
                                    nullptr);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->language_name(), "Türkçe");
    EXPECT_EQ(c->entries().size(), 4u) << "the header is no entry";
    EXPECT_EQ(c->translate("Oyna"), "Play");
    EXPECT_EQ(c->translate("Uzun metin"), "Long text");
    EXPECT_EQ(c->translate("Tırnak \"içinde\"\tsekme\\"), "Quote \"inside\"\ttab\\");
    EXPECT_EQ(c->translate("Boş"), "Boş") << "an empty translation shows the scene's text";
    EXPECT_EQ(c->translate("Yok"), "Yok");
}

TEST(Catalogue, RefusesWhatIsNoCatalogueNamingTheLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"msgid \"a\"\nmsgid \"b\"\nmsgstr \"c\"\n", "line 1: msgid without msgstr"},
        {"msgid \"a\"\n", "line 1: msgid without msgstr"},
        {"msgstr \"a\"\n", "line 1: msgstr without its msgid"},
        {"msgid \"a\"\nmsgstr \"b\"\nmsgstr \"c\"\n", "line 3: msgstr without its msgid"},
        {"\"stray\"\n", "line 1: a string outside an entry"},
        {"msgid a\nmsgstr \"b\"\n", "line 1: a string must be in double quotes"},
        {"msgid \"a\\q\"\nmsgstr \"b\"\n", "line 1: a string must be in double quotes"},
        {"msgid \"a\"\nmsgstr \"b\"\nmsgctxt \"c\"\n", "line 3: not part of a catalogue: msgctxt \"c\""},
    };
    for (const auto& [text, expected] : cases) {
        std::string why;
        EXPECT_FALSE(Catalogue::parse(text, &why)) << text;
        EXPECT_EQ(why, expected) << text;
    }
}

TEST(Catalogue, ADirectoryGivesOneLanguagePerFileAndLeavesOutABrokenOne) {
    pb_test::TempDir dir;
    std::ofstream(dir.path() / "en.po") << "msgid \"\"\nmsgstr \"X-Language-Name: English\\n\"\nmsgid \"Oyna\"\nmsgstr \"Play\"\n";
    std::ofstream(dir.path() / "de.po") << "msgid \"Oyna\"\nmsgstr \"Spielen\"\n";
    std::ofstream(dir.path() / "xx.po") << "msgid \"Oyna\"\n";
    std::ofstream(dir.path() / "notes.txt") << "msgid";
    std::vector<std::string> errors;
    const auto all = pb_engine::Catalogues::load_dir(dir.path(), &errors);
    EXPECT_EQ(all.codes(), (std::vector<std::string>{"de", "en"}));
    ASSERT_EQ(all.languages().size(), 2u);
    EXPECT_EQ(all.languages()[0].name, "de") << "no name in the file: its code";
    EXPECT_EQ(all.languages()[1].name, "English");
    EXPECT_EQ(all.find("de")->translate("Oyna"), "Spielen");
    EXPECT_EQ(errors, (std::vector<std::string>{"xx.po: line 1: msgid without msgstr"}));
}

}  // namespace
