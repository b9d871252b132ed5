// A level's records: each written once, when a run betters it, apart for the assist; kept across a
// restart of the game and through a kill in the middle of the writes.
#include "game/saved/records.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <set>
#include <thread>

#include "engine/memory_prefs.h"
#include "engine/pref_store.h"
#include "host/pref_journal.h"
#include "support/test_support.h"

namespace {

using pb_game::run_figures;
namespace records = pb_game::records;

std::set<std::string> written(const pb_host::PrefJournal& journal, std::size_t from) {
    std::set<std::string> keys;
    for (std::size_t i = from; i < journal.writes().size(); ++i) keys.insert(journal.writes()[i].key);
    return keys;
}

TEST(Records, EachRecordIsWrittenOnceWhenARunBettersIt) {
    const struct {
        const char* what;
        run_figures run;
        std::set<std::string> writes;
    } runs[] = {
        {"the first goal sets all three", {20.0, 60, 2}, {"best_time_22", "best_stars_22", "best_health_22"}},
        {"the same run again betters nothing", {20.0, 60, 2}, {}},
        {"a millisecond slower, less health", {20.001, 40, 2}, {}},
        {"faster only", {18.5, 60, 2}, {"best_time_22"}},
        {"more health only", {19.0, 87.5f, 2}, {"best_health_22"}},
        {"three stars, slower", {19.5, 87.5f, 3}, {"best_stars_22"}},
        {"everything better", {17.25, 100, 3}, {"best_time_22", "best_health_22"}},
    };
    pb_engine::MemoryPrefStore store;
    pb_host::PrefJournal journal(store);
    for (const auto& r : runs) {
        SCOPED_TRACE(r.what);
        const std::size_t before = journal.writes().size();
        const pb_game::improvements better = records::note_run(journal, 22, false, r.run);
        EXPECT_EQ(written(journal, before), r.writes);
        EXPECT_EQ(better.any(), !r.writes.empty());
    }
    const pb_game::level_record best = records::read(store, 22, false);
    EXPECT_TRUE(best.any);
    EXPECT_DOUBLE_EQ(best.seconds, 17.25);
    EXPECT_EQ(best.stars, 3);
    EXPECT_FLOAT_EQ(best.health, 100);
    EXPECT_EQ(store.get_int("best_time_22"), 17250) << "milliseconds";
    EXPECT_EQ(store.get_int("best_health_22"), 1000) << "tenths";
}

TEST(Records, AssistedRunsKeepRecordsOfTheirOwn) {
    pb_engine::MemoryPrefStore store;
    records::note_run(store, 5, true, {9.0, 100, 3});
    EXPECT_FALSE(records::read(store, 5, false).any) << "an assisted run sets no plain record";
    EXPECT_TRUE(records::read(store, 5, true).any);
    records::note_run(store, 5, false, {12.0, 80, 1});
    EXPECT_DOUBLE_EQ(records::read(store, 5, true).seconds, 9.0) << "nor the other way round";
    EXPECT_DOUBLE_EQ(records::read(store, 5, false).seconds, 12.0);
    for (const auto& [key, value] : store.all())
        for (const char* game_key : {"Para", "leveldone", "ads", "top_secimi", "Consent"}) EXPECT_NE(key, game_key);
}

TEST(Records, LastAcrossARestart) {
    pb_test::TempDir dir;
    {
        auto store = pb_engine::SqlitePrefStore::open(dir.path(), nullptr);
        records::note_run(*store, 41, false, {26.37, 87.5f, 2});
        records::note_run(*store, 41, true, {30.0, 100, 1});
    }
    std::string notice;
    auto store = pb_engine::SqlitePrefStore::open(dir.path(), &notice);
    EXPECT_EQ(notice, "");
    const pb_game::level_record plain = records::read(*store, 41, false), assisted = records::read(*store, 41, true);
    EXPECT_DOUBLE_EQ(plain.seconds, 26.37);
    EXPECT_EQ(plain.stars, 2);
    EXPECT_FLOAT_EQ(plain.health, 87.5f);
    EXPECT_DOUBLE_EQ(assisted.seconds, 30.0);
}

// A child betters the record of one level again and again, telling the parent each time the writes
// have returned; the parent kills it at a random moment and opens the store as the next start would.
TEST(Records, AKillDuringTheWritesLosesNothingThatWasWritten) {
    std::mt19937 random(2024);
    for (int trial = 0; trial < 12; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        pb_test::TempDir dir;
        int ack[2];
        ASSERT_EQ(::pipe(ack), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ack[0]);
            pb::set_log_sink([](const std::string&) {});
            auto store = pb_engine::SqlitePrefStore::open(dir.path(), nullptr);
            for (std::int32_t i = 0;; ++i) {
                // Faster each time, the stars and health going up and down: every record moves.
                records::note_run(*store, 30, false, {100.0 - i * 0.001, static_cast<float>(i % 7), 1 + i % 3});
                if (::write(ack[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) ::_exit(3);
            }
        }
        ::close(ack[1]);
        // The kill falls among the writes, however slow the machine is to start the child.
        std::int32_t last = -1, got = 0;
        ASSERT_EQ(::read(ack[0], &last, sizeof last), static_cast<ssize_t>(sizeof last));
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 120));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        while (::read(ack[0], &got, sizeof got) == static_cast<ssize_t>(sizeof got)) last = got;
        ::close(ack[0]);
        std::string notice;
        auto store = pb_engine::SqlitePrefStore::open(dir.path(), &notice);
        EXPECT_EQ(notice, "") << "the store came back whole";
        const pb_game::level_record r = records::read(*store, 30, false);
        ASSERT_TRUE(r.any);
        // The last run told of, or one after it whose writes had reached the disk.
        const auto kept = static_cast<std::int32_t>(std::lround((100.0 - r.seconds) * 1000));
        EXPECT_GE(kept, last);
        EXPECT_LE(kept, last + 1);
        // The best of the runs up to that one, each written when it was reached (the run after it
        // may have had its stars and health written before the kill took its time).
        EXPECT_GE(r.stars, std::min(kept, 2) + 1);
        EXPECT_LE(r.stars, std::min(kept + 1, 2) + 1);
        EXPECT_GE(r.health, static_cast<float>(std::min(kept, 6)));
        EXPECT_LE(r.health, static_cast<float>(std::min(kept + 1, 6)));
    }
}

TEST(Records, PanelsWriteTimesAndStarsAsPlayersReadThem) {
    const struct {
        double seconds;
        const char* text;
    } times[] = {{13.183, "13.18"}, {9.999, "10.00"}, {0, "0.00"}, {61.5, "61.50"}};
    for (const auto& t : times) EXPECT_EQ(pb_game::seconds_text(t.seconds), t.text);
    EXPECT_EQ(pb_game::stars_text(1), "★☆☆");
    EXPECT_EQ(pb_game::stars_text(3), "★★★");
}

}  // namespace
