// Courses made from a seed (the daily course, and any course code a player types): the game asks
// for one, the program that runs the game makes it (on a desktop in the background: it takes a
// while) and, once it is ready, loads it as the scene at `made_course_scene`.
#pragma once

#include <cstdint>
#include <string>

namespace pb {

// The build index the made course is loaded at; no scene file has it.
inline constexpr int made_course_scene = 70;

enum class CourseReadiness { none, making, ready, failed };

struct CourseStatus {
    CourseReadiness readiness = CourseReadiness::none;
    std::uint64_t seed = 0;  // the seed whose course it is: the one asked for, or a later one when refused
    std::string look;        // the league whose stadium it wears
    std::string why;         // when failed
};

class Courses {
public:
    virtual ~Courses() = default;
    // Starts making the course of `seed` unless it is made or being made.
    virtual void request(std::uint64_t seed) = 0;
    [[nodiscard]] virtual CourseStatus status(std::uint64_t seed) const = 0;
    // Loads the made course of `seed` at the end of the frame, as load_scene does; false when it
    // is not ready.
    virtual bool play(std::uint64_t seed) = 0;
    // The seed asked for of the course loaded last.
    [[nodiscard]] virtual std::uint64_t playing() const = 0;
    // True where a request returns at once and the making goes on elsewhere: then a course can be
    // asked for ahead of the player at no cost to the frame.
    [[nodiscard]] virtual bool made_in_background() const { return false; }
};

// Where no courses are made.
class NoCourses final : public Courses {
public:
    void request(std::uint64_t) override {}
    [[nodiscard]] CourseStatus status(std::uint64_t seed) const override {
        return {CourseReadiness::failed, seed, {}, "courses are not made here"};
    }
    bool play(std::uint64_t) override { return false; }
    [[nodiscard]] std::uint64_t playing() const override { return 0; }
};

}  // namespace pb
