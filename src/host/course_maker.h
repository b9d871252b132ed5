// The courses a player asks for by seed (pb::Courses), made by pb_courses::make_course and kept.
//
// On a desktop the making runs on one thread of its own, one course at a time in the order asked,
// and the game only ever reads how far it got; the headless runner makes a course at once when it
// is asked for, so a script plays the same every time. A finished course is kept in
// <data dir>/courses as SEED.json (the scene), SEED.txt (its solution) and SEED.course (the
// game's version, the seed that passed, its look, the seeds passed over and the hash of the two
// files), each written whole and renamed into place, the .course last. A kept course whose files do
// not give its hash, or that another version made, is made again.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "host/courses/course_making.h"
#include "platform/courses.h"

namespace pb_engine {
class Engine;
}

namespace pb_host {

using MakeCourseFn = std::function<std::optional<pb_courses::MadeCourse>(
    std::uint64_t seed, const pb_courses::MakeOptions& options, std::string* why)>;

struct CourseMakerOptions {
    bool background = true;  // false: made at once, inside request() (unless `send` is set)
    std::optional<std::filesystem::path> keep_dir;  // none: kept in memory only
    // Usually pb_courses::make_course; none where nothing makes courses (the page, which then
    // does not carry the generator).
    MakeCourseFn make;
    int threads = 1;
    // Set where no course can be made: every request fails with it.
    std::string refusal;
    // Set where courses are made elsewhere (the page's worker): a request not kept is handed to it,
    // and its answer comes back through deliver(). False when nothing there makes courses.
    std::function<bool(std::uint64_t seed)> send;
};

// What a .course holds, and a course from it and its two files; nothing, with the reason in `why`,
// when they do not agree (another seed's, a hash the files do not give).
[[nodiscard]] std::string course_meta_text(const pb_courses::MadeCourse& course);
[[nodiscard]] std::optional<pb_courses::MadeCourse> course_from_parts(std::uint64_t asked, std::string_view meta,
                                                                      std::string scene_text, std::string script_text,
                                                                      std::string* why);

// The kept course of `seed` in `dir`; nothing when it is not kept, or (with `why`) when its files
// are damaged or do not give its hash.
[[nodiscard]] std::optional<pb_courses::MadeCourse> read_kept_course(const std::filesystem::path& dir,
                                                                     std::uint64_t seed, std::string* why);
// False with the reason in `why`.
bool keep_course(const std::filesystem::path& dir, const pb_courses::MadeCourse& course, std::string* why);

class CourseMaker final : public pb::Courses {
public:
    CourseMaker(pb_engine::Engine& engine, CourseMakerOptions options);
    // Cancels the making under way and waits for its thread.
    ~CourseMaker() override;
    CourseMaker(const CourseMaker&) = delete;
    CourseMaker& operator=(const CourseMaker&) = delete;

    void request(std::uint64_t seed) override;
    [[nodiscard]] pb::CourseStatus status(std::uint64_t seed) const override;
    bool play(std::uint64_t seed) override;
    [[nodiscard]] std::uint64_t playing() const override;
    [[nodiscard]] bool made_in_background() const override;

    // The answer of the making elsewhere (options.send): kept and ready, or failed with `why`.
    void deliver(std::uint64_t seed, std::optional<pb_courses::MadeCourse> made, const std::string& why);
    // Loads the made course of `seed` now, between frames (the runner's start). False with the
    // reason when it is not ready or does not load.
    bool load_now(std::uint64_t seed, std::string* error);
    // The made course of `seed` once it is ready.
    [[nodiscard]] std::shared_ptr<const pb_courses::MadeCourse> course(std::uint64_t seed) const;
    // When play() last handed a course to the engine, taken once: the window measures from it to
    // the course's first frame on screen.
    [[nodiscard]] std::optional<std::chrono::steady_clock::time_point> take_play_time();
    // Gives up the making under way and the ones waiting, and waits for the thread; the courses
    // made so far stay. Requests after it fail.
    void stop();

private:
    struct Entry {
        pb::CourseReadiness readiness = pb::CourseReadiness::making;
        std::shared_ptr<const pb_courses::MadeCourse> course;
        std::string why;
    };
    // Finds the kept course or makes and keeps it; on the making thread or inside request().
    Entry make_entry(std::uint64_t seed);
    // The kept course of `seed`, logging why one kept is not used.
    std::optional<pb_courses::MadeCourse> kept(std::uint64_t seed);
    void keep(const pb_courses::MadeCourse& course);
    void run_thread();
    void hand_to_engine(const pb_courses::MadeCourse& course);

    pb_engine::Engine& engine_;
    CourseMakerOptions options_;
    std::atomic<bool> cancel_{false};
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::map<std::uint64_t, Entry> entries_;  // by the seed asked for
    std::deque<std::uint64_t> waiting_;
    bool stopping_ = false;
    std::thread thread_;
    std::uint64_t playing_ = 0;
    std::optional<std::chrono::steady_clock::time_point> play_time_;
};

}  // namespace pb_host
