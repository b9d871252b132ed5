// Things planted in the data directory: a link in the place of one of the game's files (or of the
// temporary name it writes through), a database of another program, damage that comes back. The
// game never writes through a link, tells each once, keeps what was there, and what is saved stays.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/make_game.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The links in the table point at a file holding this text, which is no SQLite database either.
// The test compares the file with it afterwards, so even one changed byte shows.
const std::string victim_text = "the player's own file, which nothing may write\n";

// Creates the file when it is missing, as sqlite3_open does. A failed ASSERT here leaves just this
// helper, so the caller has to ask HasFatalFailure before going on.
void sql(const fs::path& file, const char* text) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, text, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// lstat looks at the name itself, where stat would follow the link and describe its target. A
// missing name gives false.
bool is_link(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Looks at the directory's own entries, not below them, and returns them in no set order. With the
// error code a missing directory gives an empty list instead of an exception.
std::vector<fs::path> starting_with(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    return out;
}

// One call stands for one launch on the directory. The caller owns the game, and the tests destroy
// it before they start the next one there.
std::unique_ptr<pb_host::Game> start(const fs::path& dir) {
    pb_host::GameOptions options;
    options.data_dir = dir;
    auto game = pb_host::make_game(options);
    EXPECT_TRUE(game);
    return game;
}

// A run as the window makes one: a scene played and left, so its recording is written, and a
// setting changed.
void play(pb_host::Game& game, const fs::path& dir) {
    std::string error;
    ASSERT_TRUE(game.engine->load_now(99, &error)) << error;
    pb_host::Host host(game, 1.0 / 60.0);
    host.keep_last_runs(dir / "replays");
    for (int f = 0; f < 10; ++f) host.frame();
    game.engine->load_scene(0);
    host.frame();
    // The values are copied, one field is changed and the whole set is handed back, so the other
    // settings keep what they had. The 40 is looked for after the last start.
    pb::SettingsValues v = game.settings->values();
    v.effects_volume = 40;
    game.settings->change(v);
    (void)host.finish();
}

// One row of the table. The plant functions are plain pointers, so their lambdas capture nothing
// and work from the two paths alone.
struct Planted {
    const char* name;
    void (*plant)(const fs::path& dir, const fs::path& victim);
    const char* told;         // in the one line that tells it; empty: nothing to tell
    const char* kept_as;      // what was there is kept under a name starting so, beside it ("" when gone)
    bool saved_game_stays;    // the coins and the progress read back as they were
};

// Rows with an empty told and kept_as plant a link at a temporary name, which is expected to
// vanish without a word. saved_game_stays is false where the row deletes prefs.sqlite, since the
// coins and progress go with it.
const Planted planted[] = {
    {"settings_json_new_is_a_link",
     [](const fs::path& d, const fs::path& v) { fs::create_symlink(v, d / "settings.json.new"); }, "", "", true},
    {"settings_json_is_a_link", [](const fs::path& d, const fs::path& v) {
         // The first run has made this file, and create_symlink throws when the name is taken, so
         // the file goes first.
         fs::remove(d / "settings.json");
         fs::create_symlink(v, d / "settings.json");
     },
     "Settings: settings.json was a link to ", "settings.json.link-", true},
    {"prefs_is_a_link", [](const fs::path& d, const fs::path& v) {
         fs::remove(d / "prefs.sqlite");
         fs::create_symlink(v, d / "prefs.sqlite");
     },
     "Saved data: prefs.sqlite was a link to ", "prefs.sqlite.link-", false},
    {"prefs_log_is_a_link", [](const fs::path& d, const fs::path& v) { fs::create_symlink(v, d / "prefs.sqlite-wal"); },
     "Saved data: prefs.sqlite-wal was a link to ", "prefs.sqlite-wal.link-", true},
    {"prefs_new_is_a_link_while_a_store_is_made", [](const fs::path& d, const fs::path& v) {
         // With the store gone the next start has to make a new one, and so comes upon the link at
         // the name it builds under.
         fs::remove(d / "prefs.sqlite");
         fs::create_symlink(v, d / "prefs.sqlite.new");
     },
     "", "", false},
    {"services_is_a_link_to_a_non_database", [](const fs::path& d, const fs::path& v) {
         fs::remove(d / "services.sqlite");
         fs::create_symlink(v, d / "services.sqlite");
     },
     "Scores and reminders: services.sqlite was a link to ", "services.sqlite.link-", true},
    {"services_of_another_program", [](const fs::path& d, const fs::path&) {
         fs::remove(d / "services.sqlite");
         // A sound SQLite database that opens without error: what gives it away is its tables.
         sql(d / "services.sqlite", "CREATE TABLE invoices(id INTEGER, amount REAL); INSERT INTO invoices VALUES (1, 9.5)");
     },
     "Scores and reminders were damaged (the file is another program's database, with tables invoices)",
     "services.sqlite.damaged-", true},
    {"prefs_with_a_table_of_another_program", [](const fs::path& d, const fs::path&) {
         // Here the foreign table is added to the game's own store, so the coins and progress are
         // still inside and must be read back although the file is set aside.
         sql(d / "prefs.sqlite", "CREATE TABLE invoices(id INTEGER, amount REAL)");
     },
     "Saved data was damaged (the file is another program's database, with tables invoices)", "prefs.sqlite.damaged-",
     true},
    {"recording_is_a_link", [](const fs::path& d, const fs::path& v) {
         fs::remove(d / "replays" / "scene_99.txt");
         fs::create_symlink(v, d / "replays" / "scene_99.txt");
     },
     "Recordings: scene_99.txt was a link to ", "replays/scene_99.txt.link-", true},
    {"recording_part_is_a_link",
     [](const fs::path& d, const fs::path& v) { fs::create_symlink(v, d / "replays" / "scene_99.txt.part"); }, "", "",
     true},
    {"lock_is_a_link", [](const fs::path& d, const fs::path& v) {
         fs::remove(d / "pitchburst.lock");
         fs::create_symlink(v, d / "pitchburst.lock");
     },
     "Data directory: pitchburst.lock was a link to ", "pitchburst.lock.link-", true},
};

// Every row goes through three launches on a fresh directory: the first makes the files, the
// second meets what was planted and plays on, the third must find nothing left to tell.
TEST(DataDirectory, WhatIsPlantedIsNeverWrittenThroughToldOnceAndTheSavedGameStays) {
    for (const Planted& c : planted) {
        SCOPED_TRACE(c.name);
        pb_test::TempDir tmp;
        const fs::path dir = tmp.path() / "data", victim = tmp.path() / "victim.txt";
        std::ofstream(victim) << victim_text;
        {
            auto game = start(dir);
            // The second run changes Para to 346 and leaves leveldone alone, so at the end one
            // shows that new saves hold and the other that old ones survived.
            game->prefs->set_int("Para", 345);
            game->prefs->set_int("leveldone", 7);
            play(*game, dir);
        }
        // Without a recording from the first run, the recording rows would have nothing to
        // replace.
        ASSERT_TRUE(fs::exists(dir / "replays" / "scene_99.txt"));
        c.plant(dir, victim);
        if (testing::Test::HasFatalFailure()) return;

        // Capturing starts after the first run, so the count below covers the launch that meets
        // the planted thing.
        pb_test::LogCapture log;
        {
            auto game = start(dir);
            ASSERT_TRUE(game);
            if (c.saved_game_stays) {
                EXPECT_EQ(game->prefs->get_int("Para"), 345);
                EXPECT_EQ(game->prefs->get_int("leveldone"), 7);
            }
            play(*game, dir);
            game->prefs->set_int("Para", 346);
        }
        // Read once the game is destroyed, so that writes made while closing count too.
        EXPECT_EQ(pb_test::read_file(victim), victim_text) << "written through a link";
        const auto told = std::count_if(log.lines().begin(), log.lines().end(), [&](const std::string& l) {
            // An empty text is found in any line, so rows with nothing to tell are ruled out first
            // and count 0.
            return *c.told && l.find(c.told) != std::string::npos;
        });
        EXPECT_EQ(told, *c.told ? 1 : 0) << (log.lines().empty() ? "" : log.lines().front());
        EXPECT_FALSE(log.contains("is not a database")) << "a link is moved aside, not opened";
        EXPECT_FALSE(log.contains("cannot be written")) << "nothing planted makes the saved game unwritable";
        if (*c.kept_as) {
            // kept_as may name a subdirectory: "replays/scene_99.txt.link-" is searched for in
            // replays, with the prefix "scene_99.txt.link-".
            const fs::path kept_in = (dir / c.kept_as).parent_path();
            auto kept = starting_with(kept_in, fs::path(c.kept_as).filename().string());
            std::erase_if(kept, [](const fs::path& p) { return p.string().ends_with("-wal"); });  // a store's log, kept with it
            ASSERT_EQ(kept.size(), 1u);
            if (std::string(c.kept_as).find(".link-") != std::string::npos) {
                EXPECT_TRUE(is_link(kept[0]));
                // The stored target is compared, which shows that the link was kept and not a copy
                // of the file behind it.
                EXPECT_EQ(fs::read_symlink(kept[0]), victim) << "the link itself, as it was";
                std::string line;
                for (const auto& l : log.lines())
                    if (l.find(c.told) != std::string::npos) line = l;
                EXPECT_NE(line.find("kept the link as " + kept[0].filename().string()), std::string::npos)
                    << "the line names where it is: " << line;
            }
        }
        for (const char* file : {"settings.json", "prefs.sqlite", "services.sqlite", "replays/scene_99.txt", "pitchburst.lock"}) {
            // is_regular_file follows links and would accept one to the victim, so the link check
            // is needed beside it.
            EXPECT_FALSE(is_link(dir / file)) << file;
            EXPECT_TRUE(fs::is_regular_file(dir / file)) << file;
        }
        EXPECT_EQ(starting_with(dir, "settings.json.new").size(), 0u);
        EXPECT_EQ(starting_with(dir / "replays", "scene_99.txt.part").size(), 0u);

        pb_test::LogCapture again;
        auto game = start(dir);
        EXPECT_TRUE(game->notice.empty()) << game->notice;
        EXPECT_TRUE(game->engine->notices().empty()) << game->engine->notices().front();
        EXPECT_EQ(game->prefs->get_int("Para"), 346) << "what this run saved";
        EXPECT_EQ(game->settings->values().effects_volume, 40) << "what this run set";
        if (c.saved_game_stays) {
            EXPECT_EQ(game->prefs->get_int("leveldone"), 7);
        }
    }
}

// A damaged file kept aside never takes the place of one kept before, however soon it comes.
TEST(DataDirectory, DamageThatComesBackIsKeptBesideTheCopyBefore) {
    pb_test::TempDir tmp;
    const fs::path dir = tmp.path() / "data";
    start(dir).reset();
    // The first text breaks off in the middle of a word; the second is valid JSON, but an array
    // and not an object.
    const std::string first_settings = "{\"music\": tru", second_settings = "[\"again\"]";
    for (const std::string& text : {first_settings, second_settings}) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the game starts.
        std::ofstream(dir / "settings.json", std::ios::trunc) << text;
        std::ofstream(dir / "prefs.sqlite", std::ios::trunc) << "not a saved game: " << text;
        start(dir).reset();
    }
    auto settings = starting_with(dir, "settings.json.damaged-");
    std::sort(settings.begin(), settings.end());
    ASSERT_EQ(settings.size(), 2u);
    std::vector<std::string> kept{pb_test::read_file(settings[0]), pb_test::read_file(settings[1])};
    std::sort(kept.begin(), kept.end());
    // The names need not tell which copy came first, so the contents are sorted: '[' comes before
    // '{' in ASCII, which puts the second text in front.
    EXPECT_EQ(kept, (std::vector<std::string>{second_settings, first_settings}));
    std::vector<std::string> stores;
    for (const fs::path& p : starting_with(dir, "prefs.sqlite.damaged-"))
        if (!p.string().ends_with("-wal")) stores.push_back(pb_test::read_file(p));
    std::sort(stores.begin(), stores.end());
    EXPECT_EQ(stores, (std::vector<std::string>{"not a saved game: " + second_settings, "not a saved game: " + first_settings}));
}

}  // namespace
