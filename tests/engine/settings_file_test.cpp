// The player's settings file: what lasts, what a run overrides, and a damaged file.
#include "engine/settings_file.h"
#include "engine/shown_text.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <map>

#include "host/make_game.h"
#include "engine/pref_store.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using pb_engine::SettingsFile;

// The stream is a temporary, closed at the end of the statement, so the text is in the file on
// return. The string's whole length is written, including a NUL inside it.
void spit(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

TEST(SettingsFile, ChangesLastAcrossRunsAndOverridesDoNot) {
    pb_test::TempDir dir;
    std::string notice;
    {
        // The inner block ends this object's life before the second open, which therefore learns
        // the values from the file alone.
        SettingsFile s = SettingsFile::open(dir.path(), &notice);
        EXPECT_EQ(s.values(), pb::SettingsValues{}) << "no file: the defaults";
        EXPECT_FALSE(fs::exists(dir.path() / SettingsFile::file_name)) << "nothing is written until something changes";
        pb_engine::SettingsOverrides one_run;
        one_run.master_volume = 25;
        one_run.fullscreen = true;
        s.set_overrides(one_run);
        EXPECT_EQ(s.values().master_volume, 25);
        // The copy holds the values in force, overrides included: volume 25 and full screen on.
        // `change` therefore has to tell a field the player edited from one that merely carries an
        // override back, or the 25 would be saved as a choice.
        pb::SettingsValues v = s.values();
        v.music = false;
        v.effects_volume = 40;
        v.language = "en";
        v.keys[static_cast<std::size_t>(pb::Binding::jump)] = pb::Key::x;
        v.ghost = false;
        v.assist = true;
        s.change(v);
        EXPECT_EQ(s.values().master_volume, 25) << "a field the player left alone keeps this run's override";
        EXPECT_TRUE(s.values().fullscreen);
        v = s.values();
        // 60 differs from the 25 in force, so it counts as the player's edit: it ends the override
        // and is what the next run reads.
        v.master_volume = 60;
        s.change(v);
        EXPECT_EQ(s.values().master_volume, 60) << "the player's change replaces the override";
    }
    EXPECT_TRUE(notice.empty());
    const SettingsFile again = SettingsFile::open(dir.path(), &notice);
    EXPECT_TRUE(notice.empty());
    // Starts from the defaults, so full screen and every field not set below must come back as a
    // default.
    pb::SettingsValues expected;
    expected.master_volume = 60;
    expected.music = false;
    expected.effects_volume = 40;
    expected.language = "en";
    expected.keys[static_cast<std::size_t>(pb::Binding::jump)] = pb::Key::x;
    expected.ghost = false;
    expected.assist = true;
    EXPECT_EQ(again.values(), expected) << "the full-screen override of the last run was not kept";
    EXPECT_NE(pb_test::read_file(dir.path() / SettingsFile::file_name).find("\"jump\": \"X\""), std::string::npos)
        << "keys are kept by name";
    EXPECT_FALSE(fs::exists(dir.path() / "settings.json.new"));
}

TEST(SettingsFile, APartialFileTakesTheDefaultsForWhatItLacks) {
    // Three rules in one text: `music` is taken, the keys not named keep their defaults, and the
    // unknown `later_field` is passed over without the file counting as damaged.
    const auto v = SettingsFile::parse(R"({"music": false, "keys": {"shoot": "L"}, "later_field": 3})", nullptr);
    ASSERT_TRUE(v);
    pb::SettingsValues expected;
    expected.music = false;
    expected.keys[static_cast<std::size_t>(pb::Binding::shoot)] = pb::Key::l;
    EXPECT_EQ(*v, expected);
    EXPECT_TRUE(v->ghost) << "a file from before the ghost races it";
    EXPECT_FALSE(v->assist) << "and plays without the assist";
    EXPECT_EQ(SettingsFile::parse(SettingsFile::serialise(expected), nullptr), expected);
}

TEST(SettingsFile, AReplaysAssistOverridesThePlayersForOneRun) {
    SettingsFile s;
    pb::SettingsValues v = s.values();
    v.assist = true;
    s.change(v);
    // Starts from the overrides already in force, because `set_overrides` is handed a whole set;
    // only the assist is altered in it.
    pb_engine::SettingsOverrides replay = s.overrides();
    replay.assist = false;  // recorded without it
    s.set_overrides(replay);
    EXPECT_FALSE(s.values().assist);
    EXPECT_TRUE(s.saved().assist) << "the player's choice stays theirs";
}

TEST(SettingsFile, ADamagedFileIsSetAsideWithOneNoticeAndTheSavedGameStays) {
    // Each text must be refused as a whole. "One key twice" names only jump, but shoot is absent
    // and defaults to K, so two actions would share it. The NUL case passes its length, 15
    // characters of JSON, the NUL and 4 more, because a plain literal would end at the NUL and
    // leave valid JSON.
    const std::map<std::string, std::string> damaged = {
        {"not JSON", "{\"music\": tru"},
        {"not an object", "[1, 2]"},
        {"a wrong type", R"({"music": "yes"})"},
        {"out of range", R"({"master_volume": 150})"},
        {"a fraction", R"({"effects_volume": 12.5})"},
        {"no such key", R"({"keys": {"jump": "F13"}})"},
        {"one key twice", R"({"keys": {"jump": "K"}})"},
        {"an assist that is no switch", R"({"assist": 1})"},
        {"empty", ""},
        {"text after the JSON", R"({"music": true} {"music": false})"},
        {"a NUL after the JSON", std::string("{\"music\": true}\0junk", 20)},
    };
    for (const auto& [what, text] : damaged) {
        pb_test::TempDir dir;
        {
            // The store is filled and closed in its own block before the game opens the same
            // directory; the two numbers show later that damaged settings leave the saved game
            // alone.
            std::string ignored;
            auto prefs = pb_engine::SqlitePrefStore::open(dir.path(), &ignored);
            prefs->set_int("Para", 345);
            prefs->set_int("leveldone", 7);
        }
        spit(dir.path() / SettingsFile::file_name, text);
        pb_test::LogCapture log;
        pb_host::GameOptions options;
        options.data_dir = dir.path();
        auto game = pb_host::make_game(options);
        ASSERT_TRUE(game) << what;
        EXPECT_EQ(game->settings->values(), pb::SettingsValues{}) << what;
        // An ASSERT, because the next line reads element 0.
        ASSERT_EQ(game->engine->notices().size(), 1u) << what;
        // `rfind` from position 0 can match only at the start, so this is a prefix test; the cause
        // that follows differs from case to case.
        EXPECT_EQ(game->engine->notices()[0].rfind("Settings were damaged (", 0), 0u) << game->engine->notices()[0];
        std::vector<std::filesystem::path> kept;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind("settings.json.damaged-", 0) == 0) kept.push_back(e.path());
        ASSERT_EQ(kept.size(), 1u) << what;
        EXPECT_EQ(pb_test::read_file(kept[0]), text) << what << ": the old file is kept";
        // The notice holds a template and its values; `shown_text` with no catalogue fills them
        // in, which gives the file name as the player would read it.
        const std::string shown = pb_engine::shown_text(nullptr, game->engine->notices()[0]);
        EXPECT_NE(shown.find("the old file kept as " + kept[0].filename().string()), std::string::npos) << shown;
        // A failed parse gives an empty optional, which never equals the defaults, so this also
        // proves that the new file is readable.
        EXPECT_EQ(SettingsFile::parse(pb_test::read_file(dir.path() / SettingsFile::file_name), nullptr), pb::SettingsValues{})
            << what << ": the defaults are written back";
        EXPECT_EQ(game->prefs->get_int("Para"), 345) << what;
        EXPECT_EQ(game->prefs->get_int("leveldone"), 7) << what;
        EXPECT_TRUE(game->notice.empty()) << what << ": the saved game needed nothing";
        // The first game is destroyed before a second one starts on the same directory, as in two
        // separate runs.
        game.reset();
        options.data_dir = dir.path();
        auto next = pb_host::make_game(options);
        ASSERT_TRUE(next);
        EXPECT_TRUE(next->engine->notices().empty()) << what << ": said once, not at every start";
    }
}

TEST(SettingsFile, ACapturedKeyBindsAndTheActionThatHadItTakesTheOldOne) {
    SettingsFile s;
    s.capture_key(pb::Binding::jump);
    ASSERT_EQ(s.capturing(), pb::Binding::jump);
    s.bind_captured(pb::Key::k);  // shoot's key
    EXPECT_FALSE(s.capturing());
    EXPECT_EQ(s.values().keys[static_cast<std::size_t>(pb::Binding::jump)], pb::Key::k);
    // The two actions swap: jump held space and shoot held K, so shoot ends with space. This keeps
    // every action bound and no key used twice, which `parse` demands of a file.
    EXPECT_EQ(s.values().keys[static_cast<std::size_t>(pb::Binding::shoot)], pb::Key::space);
    // The capture ended with the first bind, so a second key has no action to go to and the
    // generation must stay put.
    const unsigned before = s.generation();
    s.bind_captured(pb::Key::q);
    EXPECT_EQ(s.generation(), before) << "no capture, no change";
    s.restore_defaults();
    EXPECT_EQ(s.values().keys, pb::game_keys);
}

TEST(SettingsFile, TheLanguageComesFromTheChoiceThenTheLocale) {
    struct Case {
        std::map<std::string, std::string> env;
        std::string expected;
    };
    // LC_ALL outranks LC_MESSAGES, which outranks LANG. Only the part before the territory,
    // encoding or modifier counts, in either case: "TR_tr@euro" gives "tr". A locale with no
    // catalogue, such as "de_DE.UTF-8", gives "en".
    const std::vector<Case> cases = {
        {{}, "en"},
        {{{"LANG", "tr_TR.UTF-8"}}, "tr"},
        {{{"LANG", "de_DE.UTF-8"}}, "en"},
        {{{"LANG", "tr_TR.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}}, "en"},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "tr_TR"}}, "tr"},
        {{{"LC_MESSAGES", "en_US"}, {"LC_ALL", "tr_TR.UTF-8"}}, "tr"},
        {{{"LC_ALL", ""}, {"LANG", "tr"}}, "tr"},
        {{{"LANG", "C"}}, "en"},
        {{{"LANG", "TR_tr@euro"}}, "tr"},
    };
    for (const Case& c : cases) {
        // Stands in for `getenv`: null for an unset name, otherwise a pointer into the case's own
        // map, which outlives the call.
        const auto env = [&c](const char* name) -> const char* {
            const auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(pb_engine::locale_language(env, {"en", "tr"}), c.expected) << ::testing::PrintToString(c.env);
    }
    SettingsFile s;
    s.set_languages({{"en", "English"}, {"tr", "Türkçe"}});
    s.set_locale_language("tr");
    EXPECT_EQ(s.language(), "tr");
    pb::SettingsValues v = s.values();
    v.language = "en";
    s.change(v);
    EXPECT_EQ(s.language(), "en") << "the player's choice wins over the locale";
    // "xx" is not among the languages set above, so the choice is passed over when the language is
    // asked for.
    v.language = "xx";
    s.change(v);
    EXPECT_EQ(s.language(), "tr") << "a language whose catalogue went away falls back to the locale's";
}

// A full disk fails every write the same way: the player hears it once for its cause, not once per
// change, and again only after a write went through.
TEST(SettingsFile, AWriteThatFailsIsToldOnceForItsCause) {
    pb_test::TempDir dir;
    SettingsFile s = SettingsFile::open(dir.path(), nullptr);
    std::vector<std::string> told;
    s.set_error_handler([&](const std::string& line) { told.push_back(line); });
    ::signal(SIGXFSZ, SIG_IGN);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. Ignored as
    // above, it lets the write fail with an error instead, the "file too large" of the message.
    // The old limit is kept here to be put back.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Lowers only the soft limit; an unprivileged process may raise that again up to the hard
    // limit, but could not undo a lowered hard one.
    auto limit = [&](rlim_t bytes) {
        rlimit l = saved;
        l.rlim_cur = bytes;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &l), 0);
    };
    limit(16);  // no settings file fits
    pb::SettingsValues v = s.values();
    // Five changes, 10 to 50, mean five failed writes with one cause, and so a single line in
    // `told`.
    for (int volume = 10; volume <= 50; volume += 10) {
        v.master_volume = volume;
        s.change(v);
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(pb_engine::shown_text(nullptr, told[0]), "Settings could not be saved (file too large); they last until the game closes");
    EXPECT_EQ(s.values().master_volume, 50) << "the change holds for the run";
    // The limit covers the whole process, so it is lifted before anything else has to be written.
    limit(saved.rlim_cur);
    v.music = false;
    s.change(v);
    EXPECT_EQ(told.size(), 1u) << "a write that goes through says nothing";
    // The change that got through altered only the music, yet the file has volume 50: a save
    // writes all current values, including those whose own save failed.
    EXPECT_EQ(SettingsFile::parse(pb_test::read_file(dir.path() / SettingsFile::file_name), nullptr)->master_volume, 50);
    limit(16);
    v.music = true;
    s.change(v);
    limit(saved.rlim_cur);
    EXPECT_EQ(told.size(), 2u) << "failing again after a good write is told again";
    // Failed writes must clean up after themselves too, so the settings file is the only entry
    // left in the directory.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename(), SettingsFile::file_name) << "no temporary file is left";
}

}  // namespace
