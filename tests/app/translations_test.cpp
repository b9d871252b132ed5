// Every text a scene or the code shows is in every catalogue, translated; and the runner speaks a
// language only when asked.
#include <gtest/gtest.h>


#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <set>
#include <string>

#include "host/make_game.h"
#include "host/player_settings.h"
#include "game/progress/settings_panel.h"
#include "game/failure/run_end.h"
#include "game/goal/level_catalogue.h"
#include "game/goal/results_panel.h"
#include "game/progress/select_records.h"
#include "game/shop/shop.h"
#include "platform/text.h"
#include "support/test_support.h"

namespace {

// "15" or "▶" need no translation; a text with a letter does.
bool needs_translation(const std::string& text) {
    // The bytes are those of UTF-8. Lead bytes 0xC3 to 0xC5 begin the characters U+00C0 to U+017F,
    // which include ç, ğ, ı, İ, ö, ş and ü. "▶" is E2 96 B6: no byte of it falls in a tested
    // range, so it needs no translation. The loop variable is unsigned because a plain char may be
    // signed, and then a byte like 0xC4 would be negative and fail the last test.
    for (const unsigned char c : text)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC3 && c <= 0xC5)) return true;
    return false;
}

// Text -> the scene files that show it, from the scenes as the game loads them (prefabs and
// overrides applied), before any behaviour has run.
std::map<std::string, std::set<std::string>> shown_texts(pb_host::Game& game) {
    std::map<std::string, std::set<std::string>> out;
    pb_engine::Engine& engine = *game.engine;
    for (const auto& [index, file] : engine.catalogue()) {
        std::string error;
        // A scene that fails to load is reported with its reason, but the loop goes on, so one run
        // shows the trouble of every scene.
        EXPECT_TRUE(engine.load_now(index, &error)) << error;
        const std::string where = file.filename().string();
        // Both ways of finding texts below go through this filter. The value is a set of file
        // names, so a text shown five times in one scene still names that scene once.
        auto add = [&](const std::string& t) {
            if (needs_translation(t)) out[t].insert(where);
        };
        for (const auto& o : engine.objects()) {
            if (o->destroyed()) continue;
            if (const pb::Text* t = o->text()) add(t->text);
            // Behaviours hold texts in their own fields that are not on any label yet, so reading
            // o->text() alone would miss them. Each kind of behaviour is listed by hand here: a
            // new text field, or a new behaviour with texts, has to be added or its words go
            // unchecked.
            for (const auto& b : o->behaviours()) {
                if (const auto* panel = dynamic_cast<const ayarlar*>(b.get())) {
                    add(panel->acik_yazi);
                    add(panel->kapali_yazi);
                    add(panel->bekle_yazi);
                }
                if (const auto* shop = dynamic_cast<const shop_sistem*>(b.get()))
                    for (const top_blueprint& top : shop->toplar) add(top.name);
                if (const auto* results = dynamic_cast<const sonuc_paneli*>(b.get()))
                    for (const std::string* t : {&results->sure_yazi, &results->can_yazi, &results->para_yazi,
                                                 &results->rekor_yazi, &results->yeni_rekor_yazi, &results->destek_yazi})
                        add(*t);
                if (const auto* reason = dynamic_cast<const bitis_nedeni*>(b.get()))
                    for (const std::string* t : {&reason->kaleci_yazi, &reason->sure_yazi, &reason->dusme_yazi,
                                                 &reason->can_yazi, &reason->para_yazi})
                        add(*t);
                if (const auto* select = dynamic_cast<const secim_rekorlari*>(b.get())) {
                    add(select->rekor_yazi);
                    add(select->destekli_rekor_yazi);
                }
            }
        }
    }
    return out;
}

// Text -> the source files that mark it with player_text or player_text_with (platform/text.h).
void add_code_texts(std::map<std::string, std::set<std::string>>& out) {
    // The path is taken relative to the assets directory set at build time, so the source tree has
    // to be present where the test runs.
    const std::filesystem::path src = std::filesystem::path(PB_SOURCE_ASSETS) / ".." / "src";
    // Group 1 is the inside of the first string literal after the opening bracket, escapes still
    // in place: player_text("say \"hi\"") gives say \"hi\". White space, line breaks included, may
    // stand before the quote. An argument that is not a literal does not match, and of two
    // adjacent literals only the first is taken. The raw string needs its own delimiter because
    // the pattern itself contains a bracket followed by a quote.
    const std::regex mark(R"re(player_text(?:_with)?\(\s*"((?:[^"\\\n]|\\.)*)")re");
    for (const auto& e : std::filesystem::recursive_directory_iterator(src)) {
        const std::string ext = e.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(e.path());
        std::stringstream s;
        s << in.rdbuf();
        // The iterators below point into this string, so it has to be a named variable that
        // outlives the loop.
        const std::string text = s.str();
        for (std::sregex_iterator m(text.begin(), text.end(), mark), end; m != end; ++m) {
            std::string literal = (*m)[1].str(), unescaped;
            // Turns the literal as written into the text the program holds: a backslash is dropped
            // and the character after it kept, so \" becomes ". The length check keeps the
            // look-ahead inside the literal.
            for (std::size_t i = 0; i < literal.size(); ++i)
                unescaped += literal[i] == '\\' && i + 1 < literal.size() ? literal[++i] : literal[i];
            // The same map as the scenes' texts, so a text found in both places lists all its
            // files in a failure message.
            if (needs_translation(unescaped)) out[unescaped].insert(e.path().filename().string());
        }
    }
}

// Collects the texts from scenes and sources, proves that the collecting worked, and then looks up
// each text in each catalogue.
TEST(Translations, EveryTextOfEverySceneAndOfTheCodeIsTranslatedInEveryCatalogue) {
    auto game = pb_host::make_game({});
    ASSERT_TRUE(game);
    auto texts = shown_texts(*game);
    add_code_texts(texts);
    // These known texts guard the collectors. If the regular expression stopped matching, or a
    // cast above stopped finding its behaviour, the big loop below would run over fewer texts and
    // still pass. Each assertion stands for one source: a marked line of code, a label, a panel's
    // field, the shop's list.
    ASSERT_TRUE(texts.count("Yeni toplar mağazada!")) << "the house banner's line, from the code";
    ASSERT_TRUE(texts.count("Top ustası")) << "an achievement's name, from the code";
    ASSERT_TRUE(texts.count("Top mağazasından bir top satın al")) << "its one-line description";
    ASSERT_TRUE(texts.count("Screenshot saved: {0}")) << "a notice, from the code";
    ASSERT_GT(texts.size(), 50u);
    ASSERT_TRUE(texts.count("Oyna")) << "the main menu's play button";
    ASSERT_TRUE(texts.count("Bir tuşa bas")) << "the settings panel's words";
    ASSERT_TRUE(texts.count("Çizgili")) << "the shop's ball names";
    ASSERT_TRUE(texts.count("Süre: {0} sn")) << "the results panel's lines";
    ASSERT_TRUE(texts.count("{0} sn")) << "the window's split against a ghost";
    // Level names and the lines built from them reach the screen through variables, so the source
    // scan finds them just where a literal is marked. This loop checks that no level was written
    // without its mark.
    for (const pb_game::level_entry& level : pb_game::level_catalogue()) {
        EXPECT_TRUE(texts.count(level.name)) << level.role << ": a level's name is marked where it is written";
        // The text comes with its arguments packed in. A catalogue is keyed by the pattern with
        // its {0} places, so the msgid is split off before the lookup.
        EXPECT_TRUE(texts.count(std::string(pb::split_player_text(pb_game::league_and_place(level)).msgid))) << level.role;
        EXPECT_TRUE(texts.count(std::string(pb::split_player_text(pb_game::what_opens(level.levelnumber)).msgid)))
            << level.role;
    }
    std::vector<std::string> errors;
    const auto catalogues = pb_engine::Catalogues::load_dir(std::filesystem::path(PB_SOURCE_ASSETS) / "lang", &errors);
    // The message is built only when the expectation fails, so errors.front() is not reached on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    // An exact list: adding a language means adding its code here. It is an assertion because the
    // catalogues found by these codes are dereferenced below.
    ASSERT_EQ(catalogues.codes(), (std::vector<std::string>{"en", "tr"}));
    for (const std::string& code : catalogues.codes()) {
        const pb_engine::Catalogue& c = *catalogues.find(code);
        for (const auto& [text, files] : texts) {
            // The entries are searched directly because translate() gives the text itself back
            // when there is no translation, which would hide the gap. The Turkish catalogue is
            // held to this as well, since some texts, such as "Screenshot saved: {0}", are written
            // in English.
            const auto it = c.entries().find(text);
            std::string where;
            for (const std::string& f : files) where += " " + f;
            EXPECT_TRUE(it != c.entries().end() && !it->second.empty())
                << code << ".po: " << (it == c.entries().end() ? "no" : "an empty") << " translation of \"" << text
                << "\" (shown in" << where << "); run scripts/update_translations.py and translate it";
        }
    }
    // A few real lookups, to show that the entries are reached through translate() and that
    // Turkish gives a Turkish source text back as it is.
    EXPECT_EQ(catalogues.find("en")->translate("Oyna"), "Play");
    EXPECT_EQ(catalogues.find("tr")->translate("Oyna"), "Oyna");
    EXPECT_EQ(catalogues.find("en")->translate(pb_game::level_at(8)->name), "The Windmill Row");
}

// The line of `object` in the runner's output for these arguments (and its status).
std::string sim_line(const std::string& args, const std::string& object, int* status) {
    // Standard error is joined to the output, so a refusal printed there can be compared too.
    const auto [out, code] = pb_test::run_command(std::string(PB_SIM_BINARY) + " " + args + " 2>&1");
    *status = code;
    // The word before the name and the space after it make the match exact: "object oyna_bt " is
    // not found in the line of tekrar_oyna_bt, nor in that of a longer name starting with oyna_bt.
    const auto at = out.find("object " + object + " ");
    // With no such line the whole output comes back. That puts the runner's own words in a failure
    // message, and the refusal test below relies on it.
    if (at == std::string::npos) return out;
    // If the line is the last and has no newline, find gives npos and the huge count is cut to the
    // end of the string.
    return out.substr(at, out.find('\n', at) - at);
}

TEST(Translations, TheRunnerPrintsTheScenesTextsUnlessALanguageIsGiven) {
    struct Case {
        std::string args;
        std::string label;
    };
    // The first two cases expect the same label, because the scenes are written in Turkish; only
    // the English case can show that a catalogue was applied.
    for (const Case& c : std::vector<Case>{{"", "label=\"Tekrar oyna\""},
                                           {"--language tr", "label=\"Tekrar oyna\""},
                                           {"--language en", "label=\"Play again\""}}) {
        int status = -1;
        const std::string line = sim_line("--scene 3 --duration 0.1 --quiet " + c.args, "tekrar_oyna_bt", &status);
        EXPECT_EQ(status, 0) << c.args << ": " << line;
        // The label has to be the last thing on the object's line for this comparison to hold.
        EXPECT_TRUE(line.ends_with(c.label)) << c.args << ": " << line;
    }
    int status = -1;
    // The runner refuses the language before printing any object, so sim_line finds no line for
    // oyna_bt and returns everything printed: exactly one message, with status 2.
    const std::string out = sim_line("--scene 0 --language de", "oyna_bt", &status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(out, "pitchburst-sim: --language de: no such language; the languages are en, tr\n");
}

// A translation past the cap is left out on its own, with one line naming the file and the entry:
// its text shows as the scene has it, every other entry of the catalogue still serves. A file that
// cannot be read at all is named when its language is asked for.
TEST(Translations, AnEntryPastTheCapIsLeftOutAloneAndAnUnreadableCatalogueIsNamed) {
    pb_test::TempDir assets;
    const std::filesystem::path source(PB_SOURCE_ASSETS);
    // The scenes are the real ones by way of a link, while lang is a fresh directory, so the
    // catalogues can be altered without touching the source tree.
    std::filesystem::create_directory_symlink(source / "scenes", assets.path() / "scenes");
    std::filesystem::create_directory(assets.path() / "lang");
    std::string en;
    {
        std::ifstream in(source / "lang" / "en.po");
        en.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string entry = "msgid \"Tekrar oyna\"\nmsgstr \"Play again\"\n";
    const auto at = en.find(entry);
    // Replacing at npos would throw. If the entry is reworded in en.po the test stops here
    // instead.
    ASSERT_NE(at, std::string::npos);
    const int line = static_cast<int>(std::count(en.begin(), en.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + 2;
    // 5000 bytes is past the cap of 4 KiB, which is 4096. The new entry still takes two lines, so
    // the line number above stays right.
    en.replace(at, entry.size(), "msgid \"Tekrar oyna\"\nmsgstr \"" + std::string(5000, 'x') + "\"\n");
    // The unnamed stream is closed at the end of the statement, so the file is complete before the
    // runner reads it.
    std::ofstream(assets.path() / "lang" / "en.po") << en;
    // A directory with a catalogue's name exists but cannot be read as a file, whatever the user's
    // rights are.
    std::filesystem::create_directory(assets.path() / "lang" / "de.po");
    // Put before the command, this sets the variable for that one run of the shell; the trailing
    // space parts it from the program's path.
    const std::string env = "PITCHBURST_ASSETS=" + assets.path().string() + " ";

    int status = -1;
    const std::string all = [&] {
        auto r = pb_test::run_command(env + PB_SIM_BINARY + " --scene 3 --duration 0.1 --language en 2>&1");
        status = r.status;
        return r.out;
    }();
    EXPECT_EQ(status, 0) << all;
    const std::string told = "Catalogue en.po: line " + std::to_string(line) +
                             ": the translation is longer than 4 KiB; the entry \"Tekrar oyna\" is left out\n";
    // Only the first 2000 characters go into the message, since a failure might otherwise print
    // the whole output.
    EXPECT_NE(all.find(told), std::string::npos) << all.substr(0, 2000);
    EXPECT_EQ(all.find(std::string(100, 'x')), std::string::npos) << "the text itself is not printed";
    EXPECT_NE(all.find("label=\"Tekrar oyna\""), std::string::npos) << "shown as the scene has it";
    EXPECT_NE(all.find("label=\"Jump\\nSpace\""), std::string::npos) << "the rest of the catalogue serves";

    const auto [refused, refused_status] = pb_test::run_command(env + PB_SIM_BINARY + " --scene 3 --duration 0.1 --language de --quiet 2>&1");
    EXPECT_EQ(refused_status, 2);
    // The list of languages holds en alone: de is refused although a de.po is there, because it
    // gave no catalogue.
    EXPECT_EQ(refused, "pitchburst-sim: --language de: its catalogue de.po is not a regular file; the languages are en\n");
}

}  // namespace
