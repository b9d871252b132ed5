/*
 * Drives LocalGamesService through the GamesClient that activate() hands out, then checks the
 * service's own views of scores, achievements, reports and the open screen. Time is whatever
 * number a test passes to pump(), so nothing sleeps. Reports take effect or are refused as soon as
 * they are made, while sign-in and the result callbacks wait for a later pump; hence a test signs
 * in and pumps before it reports anything it wants accepted. Tests of persistence give the service
 * a file and close it by leaving a scope, then open a second service on the same file.
 */
#include <gtest/gtest.h>

#include "support/test_support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/log.h"
#include "services/local_games.h"

namespace {

using pb_test::LogCapture;

using pb_test::TempDir;

using pb_services::LocalGamesService;
using pb_services::ReportKind;



// A callback that remembers its result.
struct Result {
    // Empty until the callback runs, so a test can tell a request not yet answered from one
    // answered with false.
    std::optional<bool> value;
    int calls = 0;
    // The callback holds a pointer to this Result, which therefore must stay alive and in place
    // until the pump that delivers the answer.
    pb::ResultCallback callback() {
        return [this](bool ok) {
            value = ok;
            ++calls;
        };
    }
};

// Returns a client that is ready to report. One pump is enough only under the default sign-in
// settings; with a delay, offline or with sign-in told to fail, the client would come back not
// signed in.
pb::GamesClient* signed_in_client(LocalGamesService& games, double now = 0) {
    pb::GamesClient* client = games.activate();
    client->sign_in(nullptr);
    games.pump(now);
    return client;
}

TEST(ServicesGames, CountsInitializeDebugLoggingAndActivation) {
    LocalGamesService games({});
    games.initialize(pb::GamesConfig{});
    games.set_debug_logging(true);
    pb::GamesClient* first = games.activate();
    EXPECT_EQ(games.initialize_calls(), 1);
    EXPECT_EQ(games.debug_logging_calls(), 1);
    EXPECT_TRUE(games.debug_logging());
    EXPECT_EQ(games.activate_calls(), 1);

    pb::GamesClient* second = games.activate();
    EXPECT_EQ(first, second) << "one process-wide client";
    // client() reaches the same object without adding to the activation count, which goes from 1
    // to 2 only through the second activate().
    EXPECT_EQ(first, &games.client());
    EXPECT_EQ(games.activate_calls(), 2);
}

TEST(ServicesGames, SignInCompletesOnALaterPump) {
    LocalGamesService games({});
    pb::GamesClient* client = games.activate();
    Result result;
    // Sets the service's clock to 10 before the request is made.
    games.pump(10);
    client->sign_in(result.callback());
    EXPECT_EQ(result.calls, 0);
    EXPECT_FALSE(client->is_signed_in());
    EXPECT_EQ(games.sign_in_requests(), 1);

    // The same time again: by default sign-in needs another pump, not the passing of time.
    games.pump(10);
    EXPECT_EQ(result.calls, 1);
    EXPECT_EQ(result.value, true);
    EXPECT_TRUE(client->is_signed_in());

    // The next request is made at time 10 and so falls due at 12: the pump at 11 must leave it
    // pending. The client is already signed in, yet the request is still counted and answered.
    games.set_sign_in_delay(2.0);
    Result again;
    client->sign_in(again.callback());
    games.pump(11);
    EXPECT_EQ(again.calls, 0);
    games.pump(12);
    EXPECT_EQ(again.value, true);
    EXPECT_EQ(games.sign_in_requests(), 2);
}

TEST(ServicesGames, SignInFailsWhenOfflineOrToldTo) {
    struct Case {
        bool offline;
        bool fails;
        bool signs_in;
    };
    // All four combinations: being offline or being told to fail is enough on its own to stop the
    // sign-in.
    for (const Case c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false},
                         Case{true, true, false}}) {
        SCOPED_TRACE(testing::Message() << "offline " << c.offline << ", told to fail " << c.fails);
        LocalGamesService games({});
        games.set_offline(c.offline);
        games.set_sign_in_fails(c.fails);
        pb::GamesClient* client = games.activate();
        Result result;
        client->sign_in(result.callback());
        games.pump(1);
        // An empty optional equals neither true nor false, so this also fails if the callback was
        // never called.
        EXPECT_EQ(result.value, c.signs_in);
        EXPECT_EQ(client->is_signed_in(), c.signs_in);
    }
}

TEST(ServicesGames, ScoresKeepTheBestAndSurviveReopeningTheFile) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const auto file = dir.path() / "services.sqlite";
    {
        LocalGamesService games(file);
        pb::GamesClient* client = signed_in_client(games);
        // Sized before any callback is taken, because growing the vector would move the Results
        // that the callbacks point to.
        std::vector<Result> results(4);
        client->report_score(120, "lb.distance", results[0].callback());
        // Lower than the 120 before it, so it is accepted with true but does not change the best;
        // the later 150 does.
        client->report_score(80, "lb.distance", results[1].callback());
        client->report_score(7, "lb.goals", results[2].callback());
        client->report_score(150, "lb.distance", results[3].callback());
        client->report_score(3, "lb.goals", nullptr);
        EXPECT_EQ(results[0].calls, 0) << "results arrive from a later pump";
        games.pump(1);
        for (const Result& r : results) EXPECT_EQ(r.value, true);
    }
    // The first service is gone by now, so these rows can only come from the file.
    LocalGamesService reopened(file);
    const auto rows = reopened.leaderboard_rows();
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].leaderboard, "lb.distance");
    EXPECT_EQ(rows[0].best, 150);
    EXPECT_EQ(rows[1].leaderboard, "lb.goals");
    EXPECT_EQ(rows[1].best, 7);
}

TEST(ServicesGames, TheLeaderboardScreenListsEachBoardsBestScoresHighestFirst) {
    TempDir dir;
    const auto file = dir.path() / "services.sqlite";
    {
        LocalGamesService games(file);
        pb::GamesClient* client = signed_in_client(games);
        // Out of order and with 180 twice, so that neither sorting nor the handling of equal
        // scores can pass by luck. Highest first they are 180, 180, 95, 60, 30, 5.
        for (std::int64_t score : {30, 180, 5, 180, 60, 95})
            client->report_score(score, "lb.table", nullptr);
        client->report_score(4, "lb.other", nullptr);
        games.pump(1);
    }
    LocalGamesService games(file);  // the list comes back from the file
    games.register_leaderboard("lb.table", "Table");
    EXPECT_EQ(games.title_of("lb.table"), "Table");
    // A board that was never registered goes by its id.
    EXPECT_EQ(games.title_of("lb.other"), "lb.other");
    struct Expected {
        const char* board;
        std::int64_t score;
        int rank;
    };
    // Equal scores take ranks of their own, 1 and 2, rather than sharing one. The limit of four
    // applies to each board, so lb.table loses 30 and 5 while lb.other still shows its single
    // score, ranked from 1 again.
    const Expected four[] = {{"lb.table", 180, 1}, {"lb.table", 180, 2}, {"lb.table", 95, 3}, {"lb.table", 60, 4},
                             {"lb.other", 4, 1}};
    const auto rows = games.top_scores(4);
    ASSERT_EQ(rows.size(), std::size(four));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].leaderboard, four[i].board);
        EXPECT_EQ(rows[i].score, four[i].score);
        EXPECT_EQ(rows[i].rank, four[i].rank);
    }
    // All six scores of lb.table and the one of lb.other: a limit above what a board holds is no
    // error.
    EXPECT_EQ(games.top_scores(10).size(), 7U);
}

TEST(ServicesGames, ABoardKeepsItsBestEntriesOnlySoItsFileStopsGrowing) {
    TempDir dir;
    const auto file = dir.path() / "services.sqlite";
    // Signed, like the scores, so that the arithmetic below does not mix signed and unsigned
    // values.
    const auto kept = static_cast<std::int64_t>(LocalGamesService::entries_kept);
    {
        LocalGamesService games(file);
        pb::GamesClient* client = signed_in_client(games);
        // Scores rise and fall, so that the best are neither the first reported nor the last.
        for (std::int64_t i = 0; i < 3 * kept; ++i) client->report_score((i * 37) % (3 * kept), "lb.table", nullptr);
        client->report_score(9, "lb.other", nullptr);
        games.pump(1);
    }
    // Measured after the service has closed, as the baseline for the second round of reports
    // below.
    const auto size_after_many = std::filesystem::file_size(file);
    LocalGamesService games(file);
    // Asks for 50 more than a board may keep, so that a board holding too many would show it.
    const auto rows = games.top_scores(LocalGamesService::entries_kept + 50);
    std::vector<std::int64_t> table;
    for (const auto& r : rows)
        if (r.leaderboard == "lb.table") table.push_back(r.score);
    ASSERT_EQ(table.size(), LocalGamesService::entries_kept);
    // 37 is prime to 3 * kept: every score from 0 to 3 * kept - 1 was reported once.
    for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i], 3 * kept - 1 - static_cast<std::int64_t>(i));
    // Trimming must not touch the best: the highest of the 3 * kept scores is 3 * kept - 1, and
    // lb.other has only its 9.
    for (const auto& row : games.leaderboard_rows())
        EXPECT_EQ(row.best, row.leaderboard == "lb.table" ? 3 * kept - 1 : 9) << row.leaderboard;
    // The limit counts entries board by board, so the flood on lb.table does not push out the lone
    // score of lb.other.
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.leaderboard == "lb.other"; }), 1);
    {
        pb::GamesClient* client = signed_in_client(games);
        // These scores run only from 0 to 6, while the lowest one kept so far is 2 * kept, so they
        // should be dropped instead of stored.
        for (std::int64_t i = 0; i < 3 * kept; ++i) client->report_score(i % 7, "lb.table", nullptr);
        games.pump(2);
    }
    EXPECT_LE(std::filesystem::file_size(file), size_after_many + 4096) << "the low scores reported later took room";
}

TEST(ServicesGames, RefusedScoresNeverReachTheLeaderboardScreen) {
    LocalGamesService games({});
    pb::GamesClient* client = games.activate();
    // Reported without signing in. The list is read with no pump between, as refusal is decided at
    // the time of the report.
    client->report_score(50, "lb.table", nullptr);
    EXPECT_TRUE(games.top_scores(8).empty());
}

TEST(ServicesGames, TheAchievementsScreenListsRegisteredOnesFirstAndHiddenOnesOnceBegun) {
    LocalGamesService games({});
    // Registered with ach.b before ach.a, so the expected order proves that the list follows
    // registration and not the ids.
    games.register_achievement("ach.b", "Second", "");
    games.register_achievement("ach.a", "First", "");
    // The last argument hides an achievement until it has progress. ach.secret gets some below and
    // is listed; ach.never gets none and stays out.
    games.register_achievement("ach.secret", "Secret", "", true);
    games.register_achievement("ach.never", "Hidden, never begun", "", true);
    pb::GamesClient* client = signed_in_client(games);
    client->report_progress("ach.a", 40, nullptr);
    client->report_progress("ach.secret", 180, nullptr);
    // Never registered, yet listed because it has progress, after the registered ones.
    client->report_progress("ach.stray", 10, nullptr);
    struct Expected {
        const char* id;
        double progress;
        bool completed;
    };
    // Progress is not capped: 180 is kept as reported and counts as completed.
    const Expected expected[] = {{"ach.b", 0, false}, {"ach.a", 40, false}, {"ach.secret", 180, true}, {"ach.stray", 10, false}};
    const auto rows = games.achievement_list();
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(rows[i].id, expected[i].id);
        EXPECT_DOUBLE_EQ(rows[i].progress, expected[i].progress);
        EXPECT_EQ(rows[i].completed, expected[i].completed);
    }
    EXPECT_EQ(games.title_of("ach.secret"), "Secret");
}

TEST(ServicesGames, ProgressKeepsTheMaximumAndCompletesAtOneHundred) {
    struct Case {
        std::vector<double> reports;
        double progress;
        bool completed;
    };
    // Completion needs 100 or more, so 99.5 is not rounded up. With reports of 40, 120 and 60 the
    // 120 stays, and a later 10 does not undo a completed 100.
    const std::vector<Case> cases = {
        {{50, 30}, 50, false},
        {{99.5}, 99.5, false},
        {{100}, 100, true},
        {{40, 120, 60}, 120, true},
        {{100, 10}, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "last report " << c.reports.back());
        LocalGamesService games({});
        pb::GamesClient* client = signed_in_client(games);
        for (double percent : c.reports) client->report_progress("ach.first_goal", percent, nullptr);
        const auto rows = games.achievements();
        ASSERT_EQ(rows.size(), 1U);
        EXPECT_EQ(rows[0].id, "ach.first_goal");
        EXPECT_DOUBLE_EQ(rows[0].progress, c.progress);
        EXPECT_EQ(rows[0].completed, c.completed);
    }
}

TEST(ServicesGames, ReportsWhileNotSignedInAreRefused) {
    LocalGamesService games({});
    pb::GamesClient* client = games.activate();
    Result score;
    Result progress;
    client->report_score(500, "lb.distance", score.callback());
    client->report_progress("ach.first_goal", 100, progress.callback());
    // A refused report without a callback must get through the pump as well.
    client->report_score(600, "lb.distance", nullptr);
    games.pump(1);
    // A refusal still answers the callback, with false, and leaves no row behind.
    EXPECT_EQ(score.value, false);
    EXPECT_EQ(progress.value, false);
    EXPECT_TRUE(games.leaderboard_rows().empty());
    EXPECT_TRUE(games.achievements().empty());

    client->sign_in(nullptr);
    games.pump(2);
    client->report_score(700, "lb.distance", nullptr);

    // The record holds refused reports too, in the order they were made: three from before the
    // sign-in and the accepted 700. No pump follows that last one, so acceptance does not wait for
    // its callback.
    const auto& reports = games.reports();
    ASSERT_EQ(reports.size(), 4U);
    EXPECT_EQ(reports[0].kind, ReportKind::score);
    EXPECT_EQ(reports[0].id, "lb.distance");
    EXPECT_DOUBLE_EQ(reports[0].value, 500);
    EXPECT_FALSE(reports[0].accepted);
    EXPECT_EQ(reports[1].kind, ReportKind::progress);
    EXPECT_FALSE(reports[1].accepted);
    EXPECT_FALSE(reports[2].accepted);
    EXPECT_TRUE(reports[3].accepted);
    ASSERT_EQ(games.leaderboard_rows().size(), 1U);
    // The refused 500 and 600 were not held back and added once the client had signed in.
    EXPECT_EQ(games.leaderboard_rows()[0].best, 700);
}

TEST(ServicesGames, DebugLinesHaveTheirOwnPrefixAndNeverTheGamesPhrases) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing sign-in" : "sign-in");
        LogCapture log;
        LocalGamesService games({});
        games.initialize(pb::GamesConfig{});
        games.set_sign_in_fails(fails);
        games.set_debug_logging(true);
        pb::GamesClient* client = games.activate();
        client->sign_in(nullptr);
        games.pump(1);
        client->report_score(1, "lb.distance", nullptr);

        // Without this the loop below would pass on an empty log.
        ASSERT_GE(log.lines().size(), 3U);
        for (const std::string& line : log.lines()) {
            // Searching backwards from position 0 can match only at the start of the line, so this
            // tests for a prefix.
            EXPECT_EQ(line.rfind("games: ", 0), 0U) << line;
            EXPECT_EQ(line.find("Logged in successfully"), std::string::npos) << line;
            EXPECT_EQ(line.find("Login Failed"), std::string::npos) << line;
        }
    }
}

TEST(ServicesGames, WritesNothingToTheLogWithoutDebugLogging) {
    LogCapture log;
    LocalGamesService games({});
    pb::GamesClient* client = signed_in_client(games);
    client->report_score(1, "lb.distance", nullptr);
    client->show_achievements();
    games.pump(1);
    // Comparing whole lists makes a failure print the stray lines.
    EXPECT_EQ(log.lines(), std::vector<std::string>{});
}

TEST(ServicesGames, OverlaysOpenForTheFrontEndAndClose) {
    LocalGamesService games({});
    pb::GamesClient* client = signed_in_client(games);
    client->report_score(42, "lb.distance", nullptr);
    client->report_progress("ach.first_goal", 25, nullptr);
    // Reporting opens nothing. Only the show calls put a screen up, at once and without a pump,
    // and it stays until close_screen().
    EXPECT_EQ(games.screen_up(), LocalGamesService::Screen::none);

    client->show_leaderboards();
    EXPECT_EQ(games.screen_up(), LocalGamesService::Screen::leaderboards);
    ASSERT_EQ(games.leaderboard_rows().size(), 1U);
    EXPECT_EQ(games.leaderboard_rows()[0].best, 42);
    games.close_screen();
    EXPECT_EQ(games.screen_up(), LocalGamesService::Screen::none);

    client->show_achievements();
    EXPECT_EQ(games.screen_up(), LocalGamesService::Screen::achievements);
    ASSERT_EQ(games.achievements().size(), 1U);
    // At 25 percent the achievement is listed but not completed.
    EXPECT_FALSE(games.achievements()[0].completed);
    games.close_screen();
    EXPECT_EQ(games.screen_up(), LocalGamesService::Screen::none);
}

}  // namespace
