// The courses a player asks for by seed: made at once or on their own thread, kept in the data
// directory and checked against their hash, given up when the game closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "host/course_maker.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using pb::CourseReadiness;

// A course of the seed's own: a small scene naming the seed that passed, seed 13 refused.
pb_courses::MadeCourse small_course(std::uint64_t asked) {
    // The result depends on nothing but the seed, so a test can call this again to get the
    // expected course. Asked for 13 it gives seed 14 and one skipped line, which keeps the seed
    // asked for and the seed made apart in the checks.
    pb_courses::MadeCourse c;
    c.asked = asked;
    c.seed = asked == 13 ? 14 : asked;
    if (asked == 13) c.skipped.push_back("seed 13: naive play completes it");
    c.look = "league1";
    c.scene_text = R"({"name": "made_)" + std::to_string(c.seed) + R"(", "objects": [{"name": "Start"}]})";
    c.script_text = "pitchburst-script 1\n0.5 press ForwardButton\n2 end\n";
    // Taken last, over the finished scene and script. A text changed after this line would no
    // longer match its hash and would be refused when read back from the directory.
    c.hash = pb_courses::course_hash(c.scene_text, c.script_text);
    return c;
}

// Counts how often a course is really made, which is how the tests tell a kept course from a new
// one. The function it hands out points back at this object, so the counter must outlive every
// CourseMaker using it.
struct CountingMaker {
    std::atomic<int> calls{0};
    pb_host::MakeCourseFn fn() {
        return [this](std::uint64_t seed, const pb_courses::MakeOptions&, std::string*) {
            ++calls;
            return std::optional(small_course(seed));
        };
    }
};

// With background off, the making runs inside request(), so a test can read the status on the next
// line without waiting. Without a directory nothing is kept.
pb_host::CourseMakerOptions at_once(pb_host::MakeCourseFn make, std::optional<fs::path> dir = std::nullopt) {
    pb_host::CourseMakerOptions o;
    o.background = false;
    o.keep_dir = std::move(dir);
    o.make = std::move(make);
    return o;
}

// Waits for a condition another thread brings about; a fault shows as a failure, never a hang.
template <class F>
bool eventually(F&& f) {
    // Up to 20000 tries a millisecond apart, so at least 20 seconds before giving up; a condition
    // that holds early returns at once.
    for (int i = 0; i < 20000; ++i) {
        if (f()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST(CourseMaker, MadeAtOnceItIsReadyAndPlaysAtTheMadeCourseIndex) {
    pb_test::TestWorld w;
    w.load_json(R"({"objects": [{"name": "Menu"}]})");
    CountingMaker maker;
    pb_host::CourseMaker courses(*w.engine, at_once(maker.fn()));
    w.engine->set_courses(&courses);
    // From here on the test goes through the engine's own interface, as a game's menu would, and
    // not through the maker directly.
    pb::Courses& asked = w.engine->courses();
    EXPECT_EQ(asked.status(13).readiness, CourseReadiness::none);
    // Playing does not start a making: a course nobody requested is refused.
    EXPECT_FALSE(asked.play(13));
    asked.request(13);
    const pb::CourseStatus s = asked.status(13);
    EXPECT_EQ(s.readiness, CourseReadiness::ready);
    EXPECT_EQ(s.seed, 14u);  // 13 was refused
    EXPECT_EQ(s.look, "league1");
    asked.request(13);  // made already: not again
    EXPECT_EQ(maker.calls, 1);
    ASSERT_TRUE(asked.play(13));
    w.frames(1);
    EXPECT_EQ(w.engine->scene_index(), pb::made_course_scene);
    EXPECT_EQ(w.engine->scene_name(), "made_14");
    EXPECT_NE(w.engine->find("Start"), nullptr);
    // The asked seed remains the course's key while it is played, although the scene comes from
    // seed 14.
    EXPECT_EQ(asked.playing(), 13u);
}

TEST(CourseMaker, AFailedMakingSaysWhyAndIsTriedAgainWhenAskedAgain) {
    pb_test::TestWorld w;
    int calls = 0;
    pb_host::CourseMaker courses(*w.engine, at_once([&](std::uint64_t, const pb_courses::MakeOptions&, std::string* why) {
        ++calls;
        *why = "8 seeds in a row refused";
        return std::optional<pb_courses::MadeCourse>{};
    }));
    courses.request(5);
    EXPECT_EQ(courses.status(5).readiness, CourseReadiness::failed);
    EXPECT_EQ(courses.status(5).why, "8 seeds in a row refused");
    EXPECT_FALSE(courses.play(5));
    // A failure is not final as a ready course is: the second request calls the maker again, so
    // the count goes to 2.
    courses.request(5);
    EXPECT_EQ(calls, 2);
}

TEST(CourseMaker, WhereNoCourseIsMadeEveryRequestFailsWithTheReason) {
    pb_test::TestWorld w;
    CountingMaker maker;
    auto options = at_once(maker.fn());
    // The refusal comes before the maker: a working one is supplied, and its count must still be
    // 0.
    options.refusal = "courses are made in the desktop game";
    pb_host::CourseMaker courses(*w.engine, options);
    courses.request(1);
    EXPECT_EQ(courses.status(1).readiness, CourseReadiness::failed);
    EXPECT_EQ(courses.status(1).why, "courses are made in the desktop game");
    EXPECT_EQ(maker.calls, 0);
    // Nothing to make them with (a build that does not carry the generator).
    pb_host::CourseMaker none(*w.engine, pb_host::CourseMakerOptions{});
    none.request(1);
    EXPECT_EQ(none.status(1).readiness, CourseReadiness::failed);
    EXPECT_EQ(none.status(1).why, "courses are not made here");
}

TEST(CourseMaker, AKeptCourseComesBackWhole) {
    pb_test::TempDir dir;
    pb_test::TestWorld w;
    CountingMaker first;
    {
        // This first maker ends with the block, so the second can know the course only from the
        // directory.
        pb_host::CourseMaker courses(*w.engine, at_once(first.fn(), dir.path()));
        courses.request(13);
    }
    EXPECT_EQ(first.calls, 1);
    // The files are named after the seed asked for, 13, and not after the 14 that passed; a later
    // request knows only the former.
    for (const char* name : {"13.json", "13.txt", "13.course"}) EXPECT_TRUE(fs::is_regular_file(dir.path() / name)) << name;
    CountingMaker second;
    pb_host::CourseMaker courses(*w.engine, at_once(second.fn(), dir.path()));
    courses.request(13);
    EXPECT_EQ(second.calls, 0);
    const auto kept = courses.course(13);
    ASSERT_TRUE(kept);
    const pb_courses::MadeCourse made = small_course(13);
    // Every field is compared, since the look and the skipped lines have to survive the files just
    // as the scene and the script do.
    EXPECT_EQ(kept->asked, made.asked);
    EXPECT_EQ(kept->seed, made.seed);
    EXPECT_EQ(kept->look, made.look);
    EXPECT_EQ(kept->skipped, made.skipped);
    EXPECT_EQ(kept->scene_text, made.scene_text);
    EXPECT_EQ(kept->script_text, made.script_text);
    EXPECT_EQ(kept->hash, made.hash);
}

// Each case makes and keeps a course, spoils one of its files, and starts a second maker on the
// same directory. The spoilt copy must never be played: it is replaced, with one line in the log,
// and the new copy must be good enough for a third maker.
TEST(CourseMaker, ADamagedKeptCourseIsMadeAgainWithOneLineSaid) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> damage;
    };
    auto rewrite = [](const fs::path& file, std::function<std::string(std::string)> change) {
        // The whole file is read before the next line opens it for writing, which empties it.
        const std::string bytes = change(pb_test::read_file(file));
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    };
    const Case cases[] = {
        {"a scene byte changed", [&](const fs::path& d) { rewrite(d / "13.json", [](std::string s) { s[10] ^= 1; return s; }); }},
        {"the solution cut short", [&](const fs::path& d) { rewrite(d / "13.txt", [](std::string s) { return s.substr(0, 20); }); }},
        {"the scene gone", [&](const fs::path& d) { fs::remove(d / "13.json"); }},
        {"another hash", [&](const fs::path& d) {
             rewrite(d / "13.course", [](std::string s) {
                 const auto at = s.find("hash ") + 5;
                 // Swaps the first character of the hash for one that is certain to differ: 0
                 // becomes 1, and anything else becomes 0.
                 s[at] = s[at] == '0' ? '1' : '0';
                 return s;
             });
         }},
        {"no hash", [&](const fs::path& d) { rewrite(d / "13.course", [](std::string s) { return s.substr(0, s.find("hash ")); }); }},
        {"not a kept course", [&](const fs::path& d) { rewrite(d / "13.course", [](std::string) { return "\x7f" "ELF garbage\n"; }); }},
        {"made by another version", [&](const fs::path& d) {
             // Puts other characters in front of whatever version is written there, so the case
             // holds for any current version.
             rewrite(d / "13.course", [](std::string s) { return s.replace(s.find("version "), 8, "version 0.0.0-"); });
         }},
        {"the course of another seed", [&](const fs::path& d) {
             // The two strings have the same length, so only the seed changes: a file named 13
             // then claims to answer a request for 12.
             rewrite(d / "13.course", [](std::string s) { return s.replace(s.find("asked 13"), 8, "asked 12"); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pb_test::TempDir dir;
        pb_test::TestWorld w;
        CountingMaker maker;
        {
            pb_host::CourseMaker courses(*w.engine, at_once(maker.fn(), dir.path()));
            courses.request(13);
        }
        c.damage(dir.path());
        // Started after the damage, so it holds only what the second maker says.
        pb_test::LogCapture log;
        pb_host::CourseMaker courses(*w.engine, at_once(maker.fn(), dir.path()));
        courses.request(13);
        // One making before the damage and one after it.
        EXPECT_EQ(maker.calls, 2);
        ASSERT_EQ(courses.status(13).readiness, CourseReadiness::ready);
        EXPECT_EQ(courses.course(13)->scene_text, small_course(13).scene_text);
        ASSERT_FALSE(log.lines().empty());
        // Searching backwards from position 0 can match only at the start, so this tests the
        // beginning of the line and leaves the reason after it free.
        EXPECT_EQ(log.lines()[0].rfind("Kept course 13 made again: 13.course: ", 0), 0u) << log.lines()[0];
        EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                                [](const std::string& l) { return l.find("Kept course") != std::string::npos; }),
                  1);
        // Kept whole again: a third game finds it.
        pb_host::CourseMaker third(*w.engine, at_once(maker.fn(), dir.path()));
        third.request(13);
        // Still 2, so the replacement was written back and read as whole.
        EXPECT_EQ(maker.calls, 2);
    }
}

TEST(CourseMaker, MadeElsewhereTheRequestIsHandedOverAndTheAnswerKept) {
    pb_test::TempDir dir;
    pb_test::TestWorld w;
    std::vector<std::uint64_t> sent;
    bool worker = true;
    pb_host::CourseMakerOptions options;
    options.keep_dir = dir.path();
    // Must not run while a send function is set; reaching it fails the test by itself.
    options.make = [](std::uint64_t, const pb_courses::MakeOptions&, std::string*) -> std::optional<pb_courses::MadeCourse> {
        ADD_FAILURE() << "made here";
        return std::nullopt;
    };
    // Holds the worker flag by reference, so clearing it further down also changes the answer in
    // the second maker, which is built from the same options.
    options.send = [&](std::uint64_t seed) {
        sent.push_back(seed);
        return worker;
    };
    {
        pb_host::CourseMaker courses(*w.engine, options);
        courses.request(13);
        courses.request(13);
        // The second request finds the first still under way and is not sent again.
        EXPECT_EQ(sent, (std::vector<std::uint64_t>{13}));
        EXPECT_EQ(courses.status(13).readiness, CourseReadiness::making);
        // The answer comes in from outside and settles the request: a course makes it ready and
        // keeps it on disk, while no course, as for seed 2, makes it failed with the reason given.
        courses.deliver(13, small_course(13), {});
        EXPECT_EQ(courses.status(13).readiness, CourseReadiness::ready);
        EXPECT_EQ(courses.status(13).seed, 14u);
        courses.request(2);
        courses.deliver(2, std::nullopt, "8 seeds in a row refused");
        EXPECT_EQ(courses.status(2).readiness, CourseReadiness::failed);
        EXPECT_EQ(courses.status(2).why, "8 seeds in a row refused");
    }
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "13.course"));
    // A later page finds it kept and asks nothing of the worker; with no worker, a request fails.
    worker = false;
    sent.clear();
    pb_host::CourseMaker courses(*w.engine, options);
    courses.request(13);
    EXPECT_EQ(courses.status(13).readiness, CourseReadiness::ready);
    EXPECT_TRUE(sent.empty());
    courses.request(5);
    EXPECT_EQ(courses.status(5).readiness, CourseReadiness::failed);
    EXPECT_EQ(courses.status(5).why, "this browser cannot make courses");
}

// A making that waits for the test's word, or for the cancel.
struct GatedMaker {
    // Guards every field below. The maker's thread writes them while the test reads them, so a
    // test must hold this lock whenever the thread may still be running.
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int running = 0, most_at_once = 0, started = 0;
    bool saw_cancel = false;
    std::vector<std::uint64_t> order;

    pb_host::MakeCourseFn fn() {
        return [this](std::uint64_t seed, const pb_courses::MakeOptions& options, std::string* why) {
            std::unique_lock lock(mutex);
            order.push_back(seed);
            ++started;
            // The peak is recorded on entry, while the making counts as running; two makings at
            // once would leave a 2 here.
            most_at_once = std::max(most_at_once, ++running);
            changed.notify_all();
            // Polls the cancel as the generator does between its steps.
            while (!open && !options.cancel->load()) changed.wait_for(lock, std::chrono::milliseconds(1));
            --running;
            // The cancel is looked at again after the wait and wins over an open gate, so a making
            // let through and cancelled together still reports the cancel.
            if (options.cancel->load()) {
                saw_cancel = true;
                *why = "cancelled";
                return std::optional<pb_courses::MadeCourse>{};
            }
            return std::optional(small_course(seed));
        };
    }
    void let_through() {
        // The waiting maker gives up the mutex during each wait, so this can get in while a making
        // is held.
        const std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    bool has_started(int n) {
        const std::lock_guard lock(mutex);
        return started >= n;
    }
};

TEST(CourseMaker, OnItsThreadTheGameIsAnsweredAtOnceAndCoursesAreMadeOneAtATimeInOrder) {
    pb_test::TempDir dir;
    pb_test::TestWorld w;
    // Declared before the course maker and so destroyed after it, since the making thread uses its
    // mutex until it is joined.
    GatedMaker maker;
    pb_host::CourseMakerOptions options;
    options.keep_dir = dir.path();
    options.make = maker.fn();
    pb_host::CourseMaker courses(*w.engine, options);
    courses.request(7);
    courses.request(3);
    courses.request(7);  // being made: not queued twice
    // request() returned while the making is held: the game thread never waited on it.
    EXPECT_EQ(courses.status(7).readiness, CourseReadiness::making);
    // A course still in the queue reports making too; the status does not tell waiting from
    // running.
    EXPECT_EQ(courses.status(3).readiness, CourseReadiness::making);
    EXPECT_FALSE(courses.play(7));
    ASSERT_TRUE(eventually([&] { return maker.has_started(1); }));
    maker.let_through();
    // Waiting for 3 is enough: it was asked for second and courses are made one at a time, so 7
    // must be finished by then.
    ASSERT_TRUE(eventually([&] { return courses.status(3).readiness == CourseReadiness::ready; }));
    EXPECT_EQ(courses.status(7).readiness, CourseReadiness::ready);
    const std::lock_guard lock(maker.mutex);
    EXPECT_EQ(maker.order, (std::vector<std::uint64_t>{7, 3}));
    EXPECT_EQ(maker.most_at_once, 1);
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "3.course"));
}

TEST(CourseMaker, ClosingCancelsTheMakingAndLeavesNothingHalfWritten) {
    pb_test::TempDir dir;
    pb_test::TestWorld w;
    GatedMaker maker;
    pb::CourseStatus waiting;
    {
        pb_host::CourseMakerOptions options;
        options.keep_dir = dir.path();
        options.make = maker.fn();
        pb_host::CourseMaker courses(*w.engine, options);
        courses.request(7);
        courses.request(8);
        // Makes sure 7 is really under way before the stop, so the test covers both a running
        // making and one still queued.
        ASSERT_TRUE(eventually([&] { return maker.has_started(1); }));
        courses.stop();  // returns only once the thread is joined; the held making would hang it otherwise
        EXPECT_EQ(courses.status(7).readiness, CourseReadiness::failed);
        EXPECT_EQ(courses.status(7).why, "cancelled");
        waiting = courses.status(8);
        // After the stop no thread is left to serve a request, so a new one has to fail at once
        // and not stay at making for good.
        courses.request(9);
        EXPECT_EQ(courses.status(9).readiness, CourseReadiness::failed);
    }
    EXPECT_TRUE(maker.saw_cancel);
    EXPECT_EQ(maker.started, 1);  // the one waiting was never begun
    EXPECT_EQ(waiting.readiness, CourseReadiness::failed);
    // Either the directory was never created or it is empty; both mean that no part of a course
    // was written.
    EXPECT_FALSE(fs::exists(dir.path()) && !fs::is_empty(dir.path()));
}

TEST(CourseMaker, AMakingThatEndsAfterTheCancelIsNotKept) {
    // The generator may finish a course in the moment the game closes; a course given up is not
    // written, so the next game makes it whole.
    pb_test::TempDir dir;
    pb_test::TestWorld w;
    std::atomic<bool> inside{false};
    pb_host::CourseMakerOptions options;
    options.keep_dir = dir.path();
    options.make = [&](std::uint64_t seed, const pb_courses::MakeOptions& o, std::string*) {
        // Tells the test that the making has begun. If the game closed sooner, the making might
        // never start and the checks below would prove nothing.
        inside = true;
        while (!o.cancel->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return std::optional(small_course(seed));  // ignores the cancel and finishes
    };
    {
        // No stop() is called here: leaving the block has to raise the cancel by itself, or the
        // loop in the making would never end.
        pb_host::CourseMaker courses(*w.engine, options);
        courses.request(4);
        ASSERT_TRUE(eventually([&] { return inside.load(); }));
    }
    // The finished course arrives only after the cancel, so neither its record nor its scene may
    // be on disk.
    EXPECT_FALSE(fs::exists(dir.path() / "4.course"));
    EXPECT_FALSE(fs::exists(dir.path() / "4.json"));
}

}  // namespace
