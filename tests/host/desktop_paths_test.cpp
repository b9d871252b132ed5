// Where the programs find their assets and put the player's log and screenshots.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "host/desktop_paths.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The map is the whole environment that the code under test sees. A name missing from it reads as
// null, as with getenv, while a name set to "" reads as an empty string, so a test can tell unset
// from empty.
struct FakeEnv {
    std::map<std::string, std::string> vars;
    // The function holds a pointer to this FakeEnv and looks the name up at each call, so it must
    // not outlive the object, and the pointers it returns last only while that map entry is
    // unchanged. A temporary such as FakeEnv{}.env() is good until the end of the full expression
    // that uses it.
    [[nodiscard]] pb_host::Env env() const {
        return [this](const char* name) -> const char* {
            const auto it = vars.find(name);
            return it == vars.end() ? nullptr : it->second.c_str();
        };
    }
};

// An empty "scenes" folder is enough to make a folder count as the assets; no scene file is
// needed. Missing parents are made on the way.
void make_scenes(const fs::path& assets) { fs::create_directories(assets / "scenes"); }

TEST(DesktopPathsTest, AssetsAreFoundBesideTheProgramInEachLayout) {
    struct Row {
        const char* what;
        const char* exe_dir;  // under the temporary root
        const char* assets;   // made under the root; null: none
        const char* found;    // expected, under the root; null: none
        // Left out by every row but the last, which makes the assets folder without its "scenes".
        bool with_scenes = true;
    };
    const Row rows[] = {
        {"installed", "usr/bin", "usr/share/pitchburst/assets", "usr/share/pitchburst/assets"},
        {"installed under another prefix", "opt/pb/bin", "opt/pb/share/pitchburst/assets", "opt/pb/share/pitchburst/assets"},
        {"build tree", "build/release", "build/release/assets", "build/release/assets"},
        {"a test program of the build tree", "build/release/tests", "build/release/assets", "build/release/assets"},
        {"nothing there", "usr/bin", nullptr, nullptr},
        {"a folder without scenes is not the assets", "usr/bin", "usr/share/pitchburst/assets", nullptr, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new root for each row, so that no folder made for an earlier layout can be found by a
        // later one.
        pb_test::TempDir root;
        fs::create_directories(root.path() / row.exe_dir);
        // Joining "" adds only a trailing separator, so the last row makes the assets folder
        // itself and nothing in it.
        if (row.assets) fs::create_directories(root.path() / row.assets / (row.with_scenes ? "scenes" : ""));
        const auto found = pb_host::find_assets(root.path() / row.exe_dir, FakeEnv{}.env());
        // The message after << is evaluated only when the check fails, so *found is not read from
        // an empty optional here.
        if (!row.found) {
            EXPECT_FALSE(found.has_value()) << *found;
        } else {
            ASSERT_TRUE(found.has_value());
            // Compared as folders on disk, not as text: a result spelt
            // usr/bin/../share/pitchburst/assets matches usr/share/pitchburst/assets.
            EXPECT_TRUE(fs::equivalent(*found, root.path() / row.found)) << *found;
        }
    }
}

// Both candidates exist from the start, so the order of the search alone decides the first result.
// The override then has to win although both are still there.
TEST(DesktopPathsTest, TheInstalledAssetsComeBeforeABuildTreeCopyAndTheOverrideBeforeBoth) {
    pb_test::TempDir root;
    make_scenes(root.path() / "share/pitchburst/assets");
    make_scenes(root.path() / "bin/assets");
    FakeEnv e;
    auto found = pb_host::find_assets(root.path() / "bin", e.env());
    ASSERT_TRUE(found);
    EXPECT_TRUE(fs::equivalent(*found, root.path() / "share/pitchburst/assets"));

    // Taken as given even where nothing is, so that a mistyped override fails loudly.
    e.vars["PITCHBURST_ASSETS"] = (root.path() / "no/such/folder").string();
    found = pb_host::find_assets(root.path() / "bin", e.env());
    ASSERT_TRUE(found);
    // Compared as text this time, since fs::equivalent needs something on disk to compare. It also
    // shows that the override comes back as it was written.
    EXPECT_EQ(*found, root.path() / "no/such/folder");
}

TEST(DesktopPathsTest, TheLogLivesInTheStateFolder) {
    struct Row {
        std::map<std::string, std::string> vars;
        const char* log;
    };
    // A relative or empty XDG_STATE_HOME counts as unset and the folder falls back to .local/state
    // under HOME. With neither variable there is no place for a log, and the result is an empty
    // path.
    const Row rows[] = {
        {{{"XDG_STATE_HOME", "/s"}, {"HOME", "/h"}}, "/s/pitchburst/pitchburst.log"},
        {{{"HOME", "/h"}}, "/h/.local/state/pitchburst/pitchburst.log"},
        {{{"XDG_STATE_HOME", "relative/state"}, {"HOME", "/h"}}, "/h/.local/state/pitchburst/pitchburst.log"},
        {{{"XDG_STATE_HOME", ""}, {"HOME", "/h"}}, "/h/.local/state/pitchburst/pitchburst.log"},
        {{}, ""},
    };
    for (const Row& row : rows) {
        FakeEnv e{row.vars};
        EXPECT_EQ(pb_host::log_file(e.env()).string(), row.log);
    }
}

// The plain name pitchburst.log belongs to the default data directory alone. Other directories get
// a name built from their last folder plus something that tells equal folder names apart, and the
// last argument chooses the replay log.
TEST(DesktopPathsTest, EachDataDirectoryHasALogOfItsOwn) {
    FakeEnv e{{{"XDG_STATE_HOME", "/s"}, {"HOME", "/h"}}};
    // The default data directory when HOME is /h and XDG_DATA_HOME is not set, as in the first
    // environment.
    const fs::path usual = "/h/.local/share/pitchburst";
    EXPECT_EQ(pb_host::log_file(e.env(), usual, false), "/s/pitchburst/pitchburst.log");
    // With a trailing slash the path's filename() is empty, yet it must still be recognised as the
    // default directory.
    EXPECT_EQ(pb_host::log_file(e.env(), "/h/.local/share/pitchburst/", false), "/s/pitchburst/pitchburst.log");
    EXPECT_EQ(pb_host::log_file(e.env(), usual, true), "/s/pitchburst/pitchburst-replay.log");
    const fs::path a = pb_host::log_file(e.env(), "/tmp/run a/data", false);
    const fs::path b = pb_host::log_file(e.env(), "/tmp/run b/data", false);
    // Both paths end in "data", so a name made from the last folder alone would send two data
    // directories to one log.
    EXPECT_NE(a, b) << "two folders of the same name";
    EXPECT_EQ(a.parent_path(), "/s/pitchburst");
    EXPECT_TRUE(a.filename().string().starts_with("pitchburst-data-")) << a;
    EXPECT_TRUE(a.filename().string().ends_with(".log")) << a;
    EXPECT_EQ(a, pb_host::log_file(e.env(), "/tmp/run a/./data", false)) << "the same folder, spelt otherwise";
    // The first 20 characters are "pitchburst-" (11) and "x-rm--rf-" (9): the semicolon and each
    // space become one '-', and the '-' of "-rf" stays. What follows them is not compared.
    EXPECT_EQ(pb_host::log_file(e.env(), "/tmp/x;rm -rf ~", false).filename().string().substr(0, 20),
              "pitchburst-x-rm--rf-") << "only letters, digits, '.', '_' and '-' from the folder's name";
    // The state folder follows XDG_DATA_HOME for what the default is.
    FakeEnv xdg{{{"XDG_STATE_HOME", "/s"}, {"XDG_DATA_HOME", "/d"}, {"HOME", "/h"}}};
    EXPECT_EQ(pb_host::log_file(xdg.env(), "/d/pitchburst", false), "/s/pitchburst/pitchburst.log");
    // With XDG_DATA_HOME at /d, the folder under HOME is no longer the default and so must not
    // share the plain log.
    EXPECT_NE(pb_host::log_file(xdg.env(), usual, false), "/s/pitchburst/pitchburst.log");
    FakeEnv none;
    // Naming a data directory does not help when there is no state folder: the path is still
    // empty.
    EXPECT_EQ(pb_host::log_file(none.env(), usual, false), fs::path{});
}

TEST(DesktopPathsTest, ScreenshotsGoToThePicturesFolderWhenThereIsOneElseTheDataDirectory) {
    pb_test::TempDir root;
    const fs::path home = root.path() / "home";
    // Never created: the fallback is returned whether or not it exists yet.
    const fs::path data = home / ".local/share/pitchburst";
    // Both picture folders exist in every row, so the settings decide between them and not which
    // one is there. "Fotos" is never made.
    fs::create_directories(home / "Bilder");
    fs::create_directories(home / "Pictures");
    fs::create_directories(root.path() / "config");
    fs::create_directories(home / ".config");
    // The comment line and the XDG_DESKTOP_DIR line make the reader pass over entries it does not
    // want. The stream is a temporary, so the file is written and closed before the helper
    // returns.
    auto user_dirs = [](const fs::path& dir, const std::string& line) {
        std::ofstream(dir / "user-dirs.dirs") << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                              << line << "\n";
    };
    struct Row {
        const char* what;
        std::string config_line;  // the user-dirs line; empty: no file
        std::map<std::string, std::string> vars;
        fs::path expected;
    };
    const std::string h = home.string();
    const Row rows[] = {
        {"named in user-dirs.dirs with $HOME", "XDG_PICTURES_DIR=\"$HOME/Bilder\"", {{"HOME", h}}, home / "Bilder"},
        {"named with an absolute path", "XDG_PICTURES_DIR=\"" + h + "/Pictures\"", {{"HOME", h}}, home / "Pictures"},
        {"the variable wins over the file", "XDG_PICTURES_DIR=\"$HOME/Bilder\"", {{"HOME", h}, {"XDG_PICTURES_DIR", h + "/Pictures"}},
         home / "Pictures"},
        {"the home folder itself means none", "XDG_PICTURES_DIR=\"$HOME/\"", {{"HOME", h}}, data},
        {"a folder that does not exist", "XDG_PICTURES_DIR=\"$HOME/Fotos\"", {{"HOME", h}}, data},
        {"no user-dirs file", "", {{"HOME", h}}, data},
        {"a value without quotes is not read", "XDG_PICTURES_DIR=$HOME/Bilder", {{"HOME", h}}, data},
        {"a longer key is another key", "XDG_PICTURES_DIR_OLD=\"$HOME/Bilder\"", {{"HOME", h}}, data},
        {"XDG_CONFIG_HOME holds the file", "", {{"HOME", h}, {"XDG_CONFIG_HOME", (root.path() / "config").string()}},
         home / "Pictures"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The rows share one root, so both possible files go first; otherwise a "no file" row
        // would read the one left by the row before. Removing a file that is not there is no
        // error.
        fs::remove(home / ".config/user-dirs.dirs");
        fs::remove(root.path() / "config/user-dirs.dirs");
        if (!row.config_line.empty()) user_dirs(home / ".config", row.config_line);
        // That row leaves .config without a file, so the result can be Pictures only if the file
        // in XDG_CONFIG_HOME was read.
        if (row.vars.count("XDG_CONFIG_HOME")) user_dirs(root.path() / "config", "XDG_PICTURES_DIR=\"" + h + "/Pictures\"");
        FakeEnv e{row.vars};
        EXPECT_EQ(pb_host::screenshot_dir(e.env(), data).lexically_normal(), row.expected.lexically_normal());
    }
}

// The second argument says whether the program writes a log. The assets override is named in both
// texts, the log file only in the first.
TEST(DesktopPathsTest, HelpNamesTheLogFileAndTheAssetsOverride) {
    FakeEnv e{{{"HOME", "/home/player"}}};
    const std::string help = pb_host::files_help(e.env(), true);
    EXPECT_NE(help.find("/home/player/.local/state/pitchburst/pitchburst.log"), std::string::npos) << help;
    EXPECT_NE(help.find("PITCHBURST_ASSETS"), std::string::npos) << help;
    const std::string runner_help = pb_host::files_help(e.env(), false);
    EXPECT_EQ(runner_help.find("pitchburst.log"), std::string::npos) << "the runner writes no log file";
    EXPECT_NE(runner_help.find("PITCHBURST_ASSETS"), std::string::npos) << runner_help;
}

}  // namespace
