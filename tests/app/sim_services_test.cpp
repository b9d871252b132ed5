// The runner's service controls: advert outcomes, the local time, the token file, and what a run
// leaves in its summary.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/sim_services.h"
#include "support/test_support.h"

namespace {

using pb_app::AdOutcome;
using pb_app::SimServiceOptions;

// Binary mode writes the bytes as given, so the line ends under test reach the file unchanged. The
// stream closes on return, before the caller reads the file.
void write_file(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

TEST(SimServiceOptions, AdvertOutcomesForEveryKindOrOne) {
    // A row lists the settings in the order they are given and the outcome each kind ends with. In
    // a refused row the three outcomes only fill the fields and are not checked.
    struct Row {
        std::vector<std::string> given;
        bool ok;
        AdOutcome banner, interstitial, rewarded;
    };
    const AdOutcome w = AdOutcome::watch, s = AdOutcome::skip, f = AdOutcome::fail;
    // With nothing given each kind is skipped. A bare outcome sets all three, and kind=outcome
    // sets one and leaves the others, so "fail" followed by "rewarded=watch" ends as fail, fail,
    // watch. Names are matched by case: "Watch" is refused.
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
        // The call stands to the left of && so that each setting is applied even after an earlier
        // one was refused.
        for (const std::string& g : row.given) ok = o.set_adverts(g, &error) && ok;
        EXPECT_EQ(ok, row.ok);
        if (!row.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        // The array is indexed by kind in the order banner, interstitial, rewarded.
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
    // The date must exist in the calendar: 29 February passes for 2024, a leap year, and fails for
    // 2026. Seconds may be left out and count as 0, but the time of day may not, and nothing may
    // follow the reading.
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
            // A refused text leaves the field empty, so no half-read time stays behind.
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
    // Parts of a second are dropped, not rounded: 59.99 seconds after 10:00:00 it is still
    // 10:00:59. The last row carries through minute, hour, day, month and year at once.
    const Row rows[] = {
        {{2026, 12, 24, 10, 0, 0}, 0, {2026, 12, 24, 10, 0, 0}},
        {{2026, 12, 24, 10, 0, 0}, 59.99, {2026, 12, 24, 10, 0, 59}},
        {{2026, 12, 24, 10, 0, 30}, 45, {2026, 12, 24, 10, 1, 15}},
        {{2026, 12, 31, 23, 59, 50}, 15, {2027, 1, 1, 0, 0, 5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seconds);
        EXPECT_EQ(pb_app::local_time_after(row.start, row.seconds), row.expected);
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
    // One line end, of either style, is taken off; a second line or an empty one is refused. The
    // long row puts 5000 filler letters in front of the token, so the checks below would notice a
    // message quoting the start of the file as well as one quoting the token.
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
        const auto token = pb_app::read_push_token(file, &error);
        EXPECT_EQ(token.has_value(), row.ok);
        if (row.ok) {
            EXPECT_EQ(*token, secret);
        } else {
            // The message has to name the path, so that the reader can find the file without
            // seeing what is in it.
            EXPECT_NE(error.find(file.string()), std::string::npos) << "the refusal names the file";
            EXPECT_EQ(error.find(secret), std::string::npos) << "and never its contents";
            EXPECT_EQ(error.find("xxxx"), std::string::npos);
        }
    }
    std::string error;
    // Both of these fail before there is any content to judge, and they too come back as an empty
    // result.
    EXPECT_FALSE(pb_app::read_push_token(dir.path(), &error).has_value()) << "a directory is no token file";
    EXPECT_FALSE(pb_app::read_push_token(dir.path() / "missing", &error).has_value());
}

}  // namespace
