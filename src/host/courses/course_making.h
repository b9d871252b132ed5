// A course made from a seed and proven before anyone plays it: generated, held to every rule a
// shipped level is held to (its solution survives each event moved by two frames, no naive play
// completes it, it fits its countdown), and, when refused, passed over for the next seed, so that a
// seed always ends on the same course.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pb_courses {

struct MadeCourse {
    std::uint64_t asked = 0;  // the seed asked for
    std::uint64_t seed = 0;   // the seed whose course passed: `asked` or one of the next
    std::string look;         // the league whose stadium it wears
    std::string scene_text;   // the scene file
    std::string script_text;  // the solution, as a script
    std::uint64_t hash = 0;   // of the scene and script bytes: the same on every build
    std::vector<std::string> skipped;  // "seed N: why", one line per seed passed over
};

struct MakeOptions {
    int threads = 1;
    // Seeds tried from the one asked before giving up. About half of all seeds pass on their own,
    // so sixteen in a row refused happens to about one seed in a hundred thousand.
    int tries = 16;
    // Set from another thread to give up: every run of the making looks at it each frame, so
    // make_course returns nothing within a frame or so of it.
    const std::atomic<bool>* cancel = nullptr;
};

// The course of `seed`, or nothing when `tries` seeds in a row are refused or the making was
// cancelled; `why` (when given) then says so.
[[nodiscard]] std::optional<MadeCourse> make_course(std::uint64_t seed, const MakeOptions& options,
                                                    std::string* why = nullptr);

struct LevelPlan;
// The same with the plans of the seeds drawn by `plan_of` in place of plan_for_seed: for a fixture
// that has some seeds refused.
[[nodiscard]] std::optional<MadeCourse> make_course_from(std::uint64_t seed, const MakeOptions& options,
                                                         const std::function<LevelPlan(std::uint64_t)>& plan_of,
                                                         std::string* why = nullptr);

// FNV-1a of a course's two files, in the order the course is kept.
[[nodiscard]] std::uint64_t course_hash(const std::string& scene_text, const std::string& script_text);

}  // namespace pb_courses
