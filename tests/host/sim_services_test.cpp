// The runner's service controls: advert outcomes, the local time, the token file, and what a run
// leaves in its summary.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/sim_services.h"
#include "game/settings.h"
#include "support/test_support.h"

namespace {

using pb_host::AdOutcome;
using pb_host::SimServiceOptions;

// Checks the service options as plain values first, then runs the simulator program on the shipped
// scenes and reads the lines it prints. In those tests a script text is written into a temporary
// folder, its path goes into the argument list, the program runs as a child process, and its exit
// status and merged output come back in one SimRun to be searched. Where a test passes the same
// --data-dir to several runs, their order matters, because a later run reads what an earlier one
// stored.
void write_file(const std::filesystem::path& p, const std::string& bytes) {
    // Binary mode keeps line ends as given, so the token test can tell "\n" from "\r\n". The
    // stream closes when the function returns, which puts the bytes in the file before a child
    // process opens it.
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// The result of one finished run. status is the exit code, or -1 when the program did not exit by
// itself, for example when a signal ended it.
struct SimRun {
    int status = -1;
    std::string output;  // stdout and stderr together

    // Keeps the lines in the order they were printed, which callers comparing whole lists rely on.
    // rfind with position 0 can match at the start of a line and nowhere else, so the prefix found
    // later in a line does not count.
    [[nodiscard]] std::vector<std::string> lines_starting(const std::string& prefix) const {
        std::vector<std::string> out;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }
    // Counts lines equal to the whole text, so one extra field at the end makes a line not count.
    // To match part of a line, use has or lines_starting.
    [[nodiscard]] int count(const std::string& line) const {
        std::istringstream in(output);
        int n = 0;
        for (std::string l; std::getline(in, l);) n += l == line;
        return n;
    }
    [[nodiscard]] bool has(const std::string& text) const { return output.find(text) != std::string::npos; }
};

// Runs a program with exactly these words (no shell), both streams into one.
SimRun run_program(const char* program, const std::vector<std::string>& args, const std::filesystem::path& scratch) {
    // One fixed name per scratch folder, so runs sharing a folder must follow one another. The
    // wait below sees to that, and the file is removed once read.
    const auto out_file = scratch / ".output";
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Both streams share one open file and so one write position: neither overwrites the
        // other, and the text stands in the order it was written.
        dup2(out, 1);
        dup2(out, 2);
        // execv takes a list of char pointers closed by a null one, with the program itself as the
        // first word. The strings belong to args and live until the child is replaced.
        std::vector<char*> argv{const_cast<char*>(program)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program, argv.data());
        // Reached when execv fails. _exit leaves without running the exit handlers or flushing the
        // buffers the child copied from the test process; status 126 then fails the caller's check
        // for 0.
        _exit(126);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    SimRun r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.output = pb_test::read_file(out_file);
    std::filesystem::remove(out_file);
    return r;
}

// A script of the shipped scenes, written out for one run.
struct Script {
    // A reference, so the folder must outlive the Script. path writes the file again on each call:
    // a loop can reuse one name, because the previous run has ended by then.
    pb_test::TempDir& dir;
    std::string name;
    [[nodiscard]] std::string path(const std::string& text) const {
        const auto p = dir.path() / name;
        write_file(p, text);
        return p.string();
    }
};

SimRun sim(pb_test::TempDir& scratch, std::vector<std::string> args) {
    // args is a copy, so the caller's list stays as it was. Tests that count log messages, such as
    // "Logged in successfully", call run_program directly to leave --quiet out.
    args.emplace_back("--quiet");
    return run_program(PB_SIM_BINARY, args, scratch.path());
}

// From the main menu into an amateur level: the scene loads at the end of the frame of the third
// click, so the level's first frame starts at 1.55 s, a whole number of physics steps in, and the
// level's shipped solution plays as it does from the level's own start.
constexpr double level_starts_at = 1.55;

TEST(SimServiceOptions, AdvertOutcomesForEveryKindOrOne) {
    struct Row {
        std::vector<std::string> given;
        bool ok;
        AdOutcome banner, interstitial, rewarded;
    };
    const AdOutcome w = AdOutcome::watch, s = AdOutcome::skip, f = AdOutcome::fail;
    // Settings apply in the order given: fail sets all three kinds, then rewarded=watch changes
    // one, which leaves fail, fail, watch. Kinds not named keep their default, skip. In the
    // refused rows the three outcomes are fillers that nothing reads.
    const Row rows[] = {
        {{}, true, s, s, s},
        {{"watch"}, true, w, w, w},
        {{"fail"}, true, f, f, f},
        {{"rewarded=watch"}, true, s, s, w},
        {{"fail", "rewarded=watch"}, true, f, f, w},
        {{"interstitial=watch", "banner=fail"}, true, f, w, s},
        {{"Watch"}, false, s, s, s},
        {{"video=watch"}, false, s, s, s},
        {{"rewarded="}, false, s, s, s},
        {{"=watch"}, false, s, s, s},
        {{""}, false, s, s, s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.given.empty() ? std::string("(none)") : row.given.back());
        SimServiceOptions o;
        bool ok = true;
        std::string error;
        // The call stands on the left of &&, so a setting is still applied after an earlier one
        // was refused.
        for (const std::string& g : row.given) ok = o.set_adverts(g, &error) && ok;
        EXPECT_EQ(ok, row.ok);
        if (!row.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(o.adverts[0], row.banner);
        EXPECT_EQ(o.adverts[1], row.interstitial);
        EXPECT_EQ(o.adverts[2], row.rewarded);
    }
}

TEST(SimServiceOptions, LocalTimeIsAWholeCalendarReading) {
    struct Row {
        const char* text;
        bool ok;
        pb::LocalDateTime expected;
    };
    // Seconds may be left out and then read as 0. 2024 is a leap year and 2026 is not, so February
    // 29 passes in one and is refused in the other. 24:00 is refused, so midnight has to be given
    // as 00:00.
    const Row rows[] = {
        {"2026-12-24 10:00", true, {2026, 12, 24, 10, 0, 0}},
        {"2026-12-24 23:59:30", true, {2026, 12, 24, 23, 59, 30}},
        {"2024-02-29 00:00", true, {2024, 2, 29, 0, 0, 0}},
        {"2026-02-29 10:00", false, {}},
        {"2026-13-01 10:00", false, {}},
        {"2026-12-24 24:00", false, {}},
        {"2026-12-24 10:60", false, {}},
        {"2026-12-24", false, {}},
        {"2026-12-24 10:00 extra", false, {}},
        {"2026-12-24 10:00:00x", false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        SimServiceOptions o;
        std::string error;
        EXPECT_EQ(o.set_local_time(row.text, &error), row.ok) << error;
        if (row.ok) {
            ASSERT_TRUE(o.local_time.has_value());
            EXPECT_EQ(*o.local_time, row.expected);
        } else {
            EXPECT_FALSE(o.local_time.has_value());
        }
    }
}

TEST(SimServiceOptions, TheClockMovesOnByWholeSecondsOfTheRun) {
    struct Row {
        pb::LocalDateTime start;
        double seconds;
        pb::LocalDateTime expected;
    };
    // Parts of a second are cut, not rounded: 59.99 gives 59. Carries go as far as needed: 30 + 45
    // seconds is 1:15, and 15 seconds from ten seconds before midnight on December 31 ends five
    // seconds into 2027.
    const Row rows[] = {
        {{2026, 12, 24, 10, 0, 0}, 0, {2026, 12, 24, 10, 0, 0}},
        {{2026, 12, 24, 10, 0, 0}, 59.99, {2026, 12, 24, 10, 0, 59}},
        {{2026, 12, 24, 10, 0, 30}, 45, {2026, 12, 24, 10, 1, 15}},
        {{2026, 12, 31, 23, 59, 50}, 15, {2027, 1, 1, 0, 0, 5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seconds);
        EXPECT_EQ(pb_host::local_time_after(row.start, row.seconds), row.expected);
    }
}

TEST(SimServiceOptions, TheTokenFileHoldsOneLineAndRefusalsNeverQuoteIt) {
    pb_test::TempDir dir;
    const std::string secret = "tok-7f3a9c51e2b04d68";
    struct Row {
        const char* name;
        std::string bytes;
        bool ok;
    };
    // One line end, "\n" or "\r\n", is taken off the token; a second line or an empty one is a
    // refusal. The too-long file puts 5000 x's first, so the check for "xxxx" below catches a
    // message that quotes the beginning of the contents without reaching the rest.
    const Row rows[] = {
        {"plain", secret, true},
        {"line_end", secret + "\n", true},
        {"crlf", secret + "\r\n", true},
        {"empty", "", false},
        {"only_line_end", "\n", false},
        {"two_lines", secret + "\n" + secret + "\n", false},
        {"too_long", std::string(5000, 'x') + secret, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto file = dir.path() / row.name;
        write_file(file, row.bytes);
        std::string error;
        const auto token = pb_host::read_push_token(file, &error);
        EXPECT_EQ(token.has_value(), row.ok);
        if (row.ok) {
            EXPECT_EQ(*token, secret);
        } else {
            EXPECT_NE(error.find(file.string()), std::string::npos) << "the refusal names the file";
            EXPECT_EQ(error.find(secret), std::string::npos) << "and never its contents";
            EXPECT_EQ(error.find("xxxx"), std::string::npos);
        }
    }
    std::string error;
    EXPECT_FALSE(pb_host::read_push_token(dir.path(), &error).has_value()) << "a directory is no token file";
    EXPECT_FALSE(pb_host::read_push_token(dir.path() / "missing", &error).has_value());
}

// ---- end to end, on the shipped scenes ------------------------------------------------------------

TEST(SimServicesEndToEnd, AFreshStartSignsInOnceAndASecondServiceStartSignsInAgainWithoutActivating) {
    pb_test::TempDir dir;
    struct Row {
        const char* script;
        const char* games_line;
        int logged_in_lines;
    };
    const Row rows[] = {
        {"1.0 end\n", "games: activations=1 sign_in_requests=1 signed_in=1 screen=none", 1},
        // To the league select and back: the main menu's service starts a second time.
        {"0.5 click oyna_bt\n1.0 click geri_bt\n2.0 end\n", "games: activations=1 sign_in_requests=2 signed_in=1 screen=none", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.games_line);
        const SimRun r = run_program(PB_SIM_BINARY, {"--scene", "0", "--script", Script{dir, "s.txt"}.path(row.script)},
                                  dir.path());
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.count(row.games_line), 1) << r.output;
        EXPECT_EQ(r.count("Logged in successfully"), row.logged_in_lines);
        EXPECT_EQ(r.count("Login Failed"), 0);
    }
    // Offline the sign-in is still asked for once but does not succeed: signed_in=0.
    const SimRun offline = sim(dir, {"--scene", "0", "--offline", "--duration", "1"});
    EXPECT_EQ(offline.count("games: activations=1 sign_in_requests=1 signed_in=0 screen=none"), 1) << offline.output;
}

TEST(SimServicesEndToEnd, TheMainMenuOpensTheServicesScreensOnlyWhenSignedIn) {
    pb_test::TempDir dir;
    struct Row {
        const char* script;
        bool offline;
        const char* screen;
    };
    const Row rows[] = {
        {"1.0 click Servisler_skor_tablosu_bt\n2.0 end\n", false, "leaderboards"},
        {"1.0 click Servisler_basarimlar_bt\n2.0 end\n", false, "achievements"},
        {"1.0 tap L\n2.0 end\n", false, "leaderboards"},
        {"1.0 tap H\n2.0 end\n", false, "achievements"},
        {"1.0 click Servisler_skor_tablosu_bt\n2.0 end\n", true, "none"},
        {"1.0 tap H\n2.0 end\n", true, "none"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.script) + (row.offline ? " offline" : ""));
        std::vector<std::string> args{"--scene", "0", "--script", Script{dir, "g.txt"}.path(row.script)};
        if (row.offline) args.emplace_back("--offline");
        const SimRun r = sim(dir, args);
        ASSERT_EQ(r.status, 0) << r.output;
        const auto games = r.lines_starting("games: ");
        ASSERT_EQ(games.size(), 1U) << r.output;
        // The space before screen= ties the match to the start of that field. Offline, the same
        // click or key that opens a screen elsewhere in the table must leave screen=none.
        EXPECT_NE(games[0].find(std::string(" screen=") + row.screen), std::string::npos) << games[0];
    }
}

TEST(SimServicesEndToEnd, CompletingALevelReportsItsScoreAndAchievementsInOrder) {
    pb_test::TempDir dir;
    const std::string scripts = std::string(PB_SOURCE_ASSETS) + "/scripts/";
    // Builds the line as the program prints it, with accepted as 1 or 0. The lists are compared
    // whole, so an extra report, a missing one or two in the wrong order all fail.
    auto score = [](int v, bool accepted) {
        return std::string("report score \"") + pb_settings::leaderboard_score_table + "\" value=" + std::to_string(v) +
               " accepted=" + (accepted ? "1" : "0");
    };
    auto progress = [](const char* id, int v, bool accepted) {
        return std::string("report progress \"") + id + "\" value=" + std::to_string(v) + " accepted=" + (accepted ? "1" : "0");
    };
    struct Row {
        const char* level_button;  // from the main menu, signed in; null: the level straight away
        int scene;
        const char* solution;
        std::vector<std::string> reports;
    };
    // The order differs by level: level 2 reports its score before the achievement, level 6 the
    // achievement first. Scene numbers here are the level number plus 2.
    const Row rows[] = {
        {"level1_bt", 3, "level03_complete.txt", {score(5, true)}},
        {"level2_bt", 4, "level04_complete.txt", {score(10, true), progress(pb_settings::achievement_young_star, 40, true)}},
        {"level6_bt", 8, "level08_complete.txt", {progress(pb_settings::achievement_amateur_player, 180, true), score(30, true)}},
        // Nobody signed in: no score, and the one report made regardless still goes out.
        {nullptr, 3, "level03_complete.txt", {}},
        {nullptr, 4, "level04_complete.txt", {progress(pb_settings::achievement_young_star, 40, false)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.solution) + (row.level_button ? " from the menu" : " straight"));
        std::vector<std::string> args{"--set", "leveldone=5"};
        if (row.level_button) {
            const std::string route = std::string("0.50 click oyna_bt\n1.00 click amator_btn\n1.50 click ") + row.level_button + "\n";
            std::ostringstream solution;
            std::istringstream in(pb_test::read_file(scripts + row.solution));
            // Moves a solution so that it starts with the level: an event at 2.0 becomes 3.55.
            // Comments and the version line are dropped, since the version line would be refused
            // after the route's clicks. rest still begins with the space after the time, so
            // nothing has to be put between the two.
            for (std::string line; std::getline(in, line);) {
                if (line.empty() || line[0] == '#' || line.rfind("pitchburst-script", 0) == 0) continue;  // its header
                std::istringstream words(line);
                double t = 0;
                words >> t;
                std::string rest;
                std::getline(words, rest);
                solution << t + level_starts_at << rest << "\n";
            }
            args.insert(args.end(), {"--scene", "0", "--script", Script{dir, "a.txt"}.path(route + solution.str())});
        } else {
            args.insert(args.end(), {"--scene", std::to_string(row.scene), "--script", scripts + row.solution});
        }
        const SimRun r = sim(dir, args);
        ASSERT_EQ(r.status, 0) << r.output;
        // leveldone starts at 5 and may go up but not down: level 6, scene 8, gives 8 - 2 = 6,
        // while levels 1 and 2 leave it at 5.
        EXPECT_TRUE(r.has("pref leveldone=" + std::to_string(std::max(5, row.scene - 2)))) << r.output;
        EXPECT_EQ(r.lines_starting("report "), row.reports) << r.output;
    }
}

TEST(SimServicesEndToEnd, EachScreenOnTheWayToALevelShowsItsOwnBanners) {
    pb_test::TempDir dir;
    struct Row {
        const char* route;  // clicks from the main menu
        const char* scene;
        int top_left, bottom;
    };
    const Row rows[] = {
        {"", "scene: 0 main_menu", 1, 0},                                               // the menu banner
        {"0.5 click oyna_bt\n", "scene: 1 league_select", 1, 0},                        // the game banner instead
        {"0.5 click oyna_bt\n1.0 click amator_btn\n", "scene: 2 amateur_levels", 0, 1},  // the amateur bottom banner
        {"0.5 click oyna_bt\n1.0 click amator_btn\n1.5 click level1_bt\n", "scene: 3 amateur_level_1", 1, 1},
        // Back to a screen that shows a banner: the one left over from the screen before goes first.
        {"0.5 click oyna_bt\n1.0 click geri_bt\n", "scene: 0 main_menu", 1, 0},
        {"0.5 click oyna_bt\n1.0 click pro_lig_btn\n1.5 click geri_bt\n", "scene: 1 league_select", 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.scene) + " after " + row.route);
        for (const bool ad_free : {false, true}) {
            std::vector<std::string> args{"--scene", "0", "--set", "leveldone=12", "--script", Script{dir, "b.txt"}.path(std::string(row.route) + "3.0 end\n")};
            if (ad_free) args.insert(args.end(), {"--set", "ads=0"});
            const SimRun r = sim(dir, args);
            ASSERT_EQ(r.status, 0) << r.output;
            // Checked before the banners: if a click had missed, the counts below would be those
            // of another screen.
            ASSERT_TRUE(r.has(row.scene)) << r.output;
            const std::string unit = std::string(" unit=\"") + pb_settings::banner_unit + "\"";
            // No banner goes up for an ad-free player, the amateur one included.
            EXPECT_EQ(r.count("advert on screen banner position=top_left" + unit), ad_free ? 0 : row.top_left) << r.output;
            EXPECT_EQ(r.count("advert on screen banner position=bottom" + unit), ad_free ? 0 : row.bottom) << r.output;
        }
    }
}

TEST(SimServicesEndToEnd, TheRewardedAdvertWatchedToTheEndPaysFifteenOnce) {
    pb_test::TempDir dir;
    // The watch button twice: the second press finds it switched off, though a new advert loaded.
    const std::string script = Script{dir, "w.txt"}.path("1.0 click Servisler_izle_bt\n12.0 click Servisler_izle_bt\n20.0 end\n");
    const std::string npa = std::string("advert request rewarded unit=\"") + pb_settings::rewarded_unit + "\" extras=\"npa=1\"";
    const std::string plain = std::string("advert request rewarded unit=\"") + pb_settings::rewarded_unit + "\" extras=\"\"";
    struct Row {
        std::vector<std::string> options;
        int start, end;  // the balance before and after
        int shown;
        int requests_with_npa, requests_without;
    };
    // A load that works gives two requests, the first and one more for the next advert; a failed
    // load gives one and shows nothing. Consent=1 moves both requests from the npa=1 line to the
    // one with empty extras. Watching to the end pays, 7 + 15 = 22, and skipping leaves the
    // balance alone.
    const Row rows[] = {
        {{"--adverts", "rewarded=watch"}, 0, 15, 1, 2, 0},
        {{"--adverts", "rewarded=watch", "--set", "Para=7"}, 7, 22, 1, 2, 0},
        {{"--adverts", "rewarded=watch", "--set", "Consent=1"}, 0, 15, 1, 0, 2},
        {{"--adverts", "rewarded=skip"}, 0, 0, 1, 2, 0},
        {{"--adverts", "rewarded=fail"}, 0, 0, 0, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.options.back());
        std::vector<std::string> args{"--scene", "2", "--script", script};
        args.insert(args.end(), row.options.begin(), row.options.end());
        const SimRun r = sim(dir, args);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.count("pref Para=" + std::to_string(row.end)), 1) << r.output;
        // The screen's coin label writes the balance back as it starts; the reward is the one write
        // that raises it.
        int raised = 0;
        // For the row from 7 to 22, writes of 7 may come any number of times and 22 must come
        // exactly once; a second payment would write 37 and fail the first check. Where the
        // balance does not change, raised has to stay 0.
        for (const std::string& line : r.lines_starting("pref_write Para=")) {
            const int value = std::stoi(line.substr(std::string("pref_write Para=").size()));
            EXPECT_TRUE(value == row.start || value == row.end) << line;
            raised += value != row.start;
        }
        EXPECT_EQ(raised, row.end != row.start ? 1 : 0) << r.output;
        EXPECT_EQ(static_cast<int>(r.lines_starting("advert shown rewarded").size()), row.shown) << r.output;
        EXPECT_EQ(r.count(npa), row.requests_with_npa) << r.output;
        EXPECT_EQ(r.count(plain), row.requests_without) << r.output;
        // shown is 0 or 1 and serves as the expected count of this line too: with a failed load no
        // advert is shown, and the line with interactable=0 must be absent.
        EXPECT_EQ(r.count("object Servisler_izle_bt active=1 position=(0.000, 0.000, 0.000) interactable=0"),
                  row.shown) << "the watch button stays off after a show";
    }
}

TEST(SimServicesEndToEnd, TheShopsWatchButtonPaysFifteen) {
    pb_test::TempDir dir;
    const std::string script = Script{dir, "s.txt"}.path("1.0 click Servisler_izle_bt\n12.0 end\n");
    for (const char* scene : {"42", "46"}) {
        SCOPED_TRACE(scene);
        const SimRun r = sim(dir, {"--scene", scene, "--adverts", "rewarded=watch", "--set", "Para=40", "--script", script});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.count("pref Para=55"), 1) << r.output;
        EXPECT_EQ(r.lines_starting("advert shown rewarded").size(), 1U);
    }
}

TEST(SimServicesEndToEnd, TheTutorialsEndShowsItsInterstitialAlsoToAnAdFreePlayer) {
    pb_test::TempDir dir;
    const std::string tutorial = std::string(PB_SOURCE_ASSETS) + "/scripts/tutorial_complete.txt";
    const std::string shown = std::string("advert shown interstitial unit=\"") + pb_settings::interstitial_unit_b + "\"";
    for (const bool ad_free : {false, true}) {
        SCOPED_TRACE(ad_free ? "ad-free" : "with adverts");
        std::vector<std::string> args{"--scene", "19", "--script", tutorial};
        if (ad_free) args.insert(args.end(), {"--set", "ads=0"});
        const SimRun r = sim(dir, args);
        ASSERT_EQ(r.status, 0) << r.output;
        // Shows that the tutorial was really finished, so the advert counted next can be taken as
        // the one at its end.
        EXPECT_TRUE(r.has("object egitim_tamam active=1")) << r.output;
        const auto lines = r.lines_starting(shown);
        ASSERT_EQ(lines.size(), 1U) << r.output;
        // Compares two yes-or-no values: banner requests must be absent for the ad-free player and
        // present for the other. That shows ads=0 took effect in the run where the interstitial
        // still appears.
        EXPECT_TRUE(r.lines_starting("advert request banner").empty() == ad_free);
    }
}

TEST(SimServicesEndToEnd, ALoadFailureOfTheRewardedAdvertIsOneLogLine) {
    pb_test::TempDir dir;
    const SimRun r = run_program(PB_SIM_BINARY, {"--scene", "2", "--adverts", "rewarded=fail", "--duration", "2"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.count("Ad failed to loadno fill"), 1) << r.output;
}

TEST(SimServicesEndToEnd, RemoveAdvertsPressedTwiceWritesTheFlagOnceAndTheNextLevelShowsNoAdvert) {
    pb_test::TempDir dir;
    // The one folder all the runs here share, and the way the ads flag gets from the button press
    // to the later runs. The runs must stay in this order.
    const std::string data = (dir.path() / "data").string();
    const std::string scripts = std::string(PB_SOURCE_ASSETS) + "/scripts/";
    // A fall: the failure surface shows its interstitial unless the player is ad-free.
    const SimRun before = sim(dir, {"--scene", "3", "--data-dir", data, "--script", scripts + "level03_fall.txt"});
    ASSERT_EQ(before.status, 0) << before.output;
    EXPECT_EQ(before.lines_starting("advert request banner").size(), 1U) << before.output;
    EXPECT_EQ(before.lines_starting("advert shown interstitial").size(), 1U) << before.output;

    const SimRun press = sim(dir, {"--scene", "0", "--data-dir", data, "--script",
                                Script{dir, "p.txt"}.path("1.0 click Servisler_reklam_kaldir_bt\n1.5 click Servisler_reklam_kaldir_bt\n2.0 end\n")});
    ASSERT_EQ(press.status, 0) << press.output;
    EXPECT_EQ(press.lines_starting("pref_write ads=").size(), 1U) << press.output;
    EXPECT_EQ(press.count("pref_write ads=0"), 1);
    EXPECT_EQ(press.count("object Servisler_reklam_kaldir_bt active=1 position=(0.000, 0.000, 0.000) interactable=1"), 1)
        << "the button stays until its screen starts again";

    for (const char* script : {"level03_fall.txt", "level03_complete.txt"}) {
        SCOPED_TRACE(script);
        const SimRun after = sim(dir, {"--scene", "3", "--data-dir", data, "--script", scripts + script});
        ASSERT_EQ(after.status, 0) << after.output;
        EXPECT_TRUE(after.lines_starting("advert request banner").empty()) << after.output;
        EXPECT_TRUE(after.lines_starting("advert shown").empty()) << after.output;
        EXPECT_TRUE(after.lines_starting("advert request interstitial").size() >= 1U) << "still loaded, never shown";
    }
    // A new start of the menu with the stored flag: the button is now inactive, no banner is
    // requested, and no preference is written at all, so the flag is not stored a second time.
    const SimRun menu_again = sim(dir, {"--scene", "0", "--data-dir", data, "--duration", "0.5"});
    EXPECT_EQ(menu_again.count("object Servisler_reklam_kaldir_bt active=0 position=(0.000, 0.000, 0.000) interactable=1"), 1)
        << menu_again.output;
    EXPECT_TRUE(menu_again.lines_starting("advert request banner").empty());
    EXPECT_TRUE(menu_again.lines_starting("pref_write").empty());
}

TEST(SimServicesEndToEnd, AQuitSchedulesTheReminderOneHundredMinutesAheadOnItsChannel) {
    pb_test::TempDir dir;
    const std::string data = (dir.path() / "data").string();
    // No end line: the click on the quit button is what ends the run, as the outcome line
    // confirms.
    const std::string quit = Script{dir, "q.txt"}.path("1.0 click cikis_bt\n");
    const std::string text = "\"Pitchburst\" \"Come on big star! Training Time. You have to rise up the league\"";
    struct Row {
        const char* quit_from;  // the local time at the start; the quit comes 1 s later
        const char* reminder;
    };
    // Start plus 1 second plus 100 minutes: 10:00 gives 11:40:01, printed without seconds. The
    // last row crosses midnight and the year: 23:30 becomes 01:10 on January 1.
    const Row rows[] = {
        {"2026-12-24 10:00", "2026-12-24 11:40"},
        {"2026-12-24 10:30", "2026-12-24 12:10"},
        {"2026-12-31 23:30", "2027-01-01 01:10"},
    };
    std::vector<std::string> listed;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.quit_from);
        const SimRun r = sim(dir, {"--scene", "0", "--data-dir", data, "--local-time", row.quit_from, "--script", quit});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_TRUE(r.has("outcome: quit")) << r.output;
        const auto reminders = r.lines_starting("reminder ");
        ASSERT_EQ(reminders.size(), 1U) << "each quit schedules one more, and only this run's are listed";
        EXPECT_EQ(reminders[0], std::string("reminder ") + row.reminder + " channel_id " + text);
        listed.push_back(std::string(row.reminder) + " channel_id " + text);
    }
    // The dates are written year first with fixed widths, so sorting them as text sorts them by
    // time. The listing is compared as one string and must hold the reminders of all three runs,
    // in that order and without the word "reminder" in front.
    std::sort(listed.begin(), listed.end());
    std::string expected;
    for (const auto& l : listed) expected += l + "\n";
    const SimRun sim_list = run_program(PB_SIM_BINARY, {"--reminders", "--data-dir", data}, dir.path());
    EXPECT_EQ(sim_list.output, expected);
#ifdef PB_GAME_BINARY
    const SimRun game_list = run_program(PB_GAME_BINARY, {"--reminders", "--data-dir", data}, dir.path());
    EXPECT_EQ(game_list.status, 0);
    EXPECT_EQ(game_list.output, expected) << "the window's program lists the same";
#endif
}

TEST(SimServicesEndToEnd, ATokenFromAFileNeverAppearsInOutputOrInAnyFileOfTheData) {
    pb_test::TempDir dir;
    const std::string token = "fcm-like-7f3a9c51e2b04d68a1b2c3d4e5f60718";
    // Kept next to the data folder, not in it, because the search below goes through the files
    // under data and would find the token here.
    const auto token_file = dir.path() / "token";
    write_file(token_file, token + "\n");
    const auto data = dir.path() / "data";
    const SimRun r = run_program(PB_SIM_BINARY, {"--scene", "0", "--data-dir", data.string(), "--push-token", token_file.string(),
                                              "--push-message", "/topics/training", "--duration", "1"},
                              dir.path());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.count("Received reg toke:"), 1) << r.output;
    EXPECT_EQ(r.count("Received a new message from:/topics/training"), 1) << r.output;
    EXPECT_EQ(r.output.find(token), std::string::npos);
    // Sixteen characters from the middle, so a token printed with its beginning or end cut off is
    // found as well.
    EXPECT_EQ(r.output.find(token.substr(10, 16)), std::string::npos) << "not even a part of it";
    int files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(data)) {
        if (!e.is_regular_file()) continue;
        ++files;
        EXPECT_EQ(pb_test::read_file(e.path()).find(token.substr(10, 16)), std::string::npos) << e.path();
    }
    // Guards the loop above, which would pass without looking at anything if the folder were
    // empty.
    EXPECT_GE(files, 2) << "the store and the services' file were written";
}

TEST(SimServicesEndToEnd, FallsInQuickSuccessionShowTheFullScreenAdvertAtMostOnceAMinute) {
    pb_test::TempDir dir;
    // Amateur level 1 failed again and again: each try waits `idle` seconds, then backs off the
    // start of the course; the failure surface asks for its interstitial 1.4 s after the fall,
    // and the retry button starts the next try.
    struct Try {
        double idle;
        bool shown;
    };
    const Try tries[] = {
        {0, true},    // the first, at about 4.3 s
        {0, false},   // about 8.5 s after the first closed
        {20, false},  // about 37 s after
        {20, true},   // about 65 s after
        {0, false},   // 8.5 s after the second shown
    };
    std::ostringstream script;
    // The first try presses at 0.1 and retries at 8.6; the second presses at 8.7 and retries at
    // 17.2; the third, with its 20 seconds of waiting, presses at 37.3. The script ends at 83.1,
    // well inside the 200 seconds allowed. The 8.5 seconds leave room for the fall and the advert
    // before the retry click.
    double start = 0;  // the first frame of a try's scene starts just after its retry click
    for (const Try& t : tries) {
        const double go = start + 0.1 + t.idle;
        script << go << " press BackButton\n";  // off the back of the start
        start = go + 8.5;
        script << start << " click antrenman_tekrar_bt\n";
    }
    script << start + 0.1 << " end\n";
    const SimRun r = sim(dir, {"--scene", "3", "--script", Script{dir, "f.txt"}.path(script.str()), "--duration", "200"});
    ASSERT_EQ(r.status, 0) << r.output;
    // Shown and declined interstitials in the order asked for.
    std::vector<std::pair<double, bool>> asked;
    // Reading one prefix after the other puts the shown adverts ahead of the declined ones;
    // sorting by the at= time afterwards restores the order of the tries.
    for (const auto& prefix : {std::string("advert shown interstitial"), std::string("advert declined interstitial")}) {
        for (const std::string& line : r.lines_starting(prefix)) {
            const auto at = line.find(" at=");
            ASSERT_NE(at, std::string::npos) << line;
            asked.emplace_back(std::stod(line.substr(at + 4)), prefix.find("shown") != std::string::npos);
        }
    }
    std::sort(asked.begin(), asked.end());
    // There must be as many requests as tries; the assert also keeps the index into tries within
    // range.
    ASSERT_EQ(asked.size(), std::size(tries)) << r.output;
    for (std::size_t i = 0; i < asked.size(); ++i) {
        SCOPED_TRACE("try " + std::to_string(i + 1) + " at " + std::to_string(asked[i].first));
        EXPECT_EQ(asked[i].second, tries[i].shown);
    }
}

}  // namespace
