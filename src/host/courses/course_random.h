// The generator's own random numbers: SplitMix64, and values drawn from it by integer arithmetic
// and one exact scaling, never through std:: distributions, whose results differ between standard
// libraries. A seed gives the same numbers on every build and machine.
#pragma once

#include <cstdint>

namespace pb_courses {

class CourseRandom {
public:
    explicit CourseRandom(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // In [0, 1): the top 53 bits, scaled exactly.
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double between(double lo, double hi) { return lo + (hi - lo) * unit(); }
    // In [0, n), n > 0; the slight bias of a modulo of 64 bits is far below anything a course shows.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    bool coin() { return (next() >> 63) != 0; }
    // A generator of its own for one part, so that adding draws to one part moves no other.
    [[nodiscard]] CourseRandom fork(std::uint64_t salt) const { return CourseRandom(state_ ^ (salt * 0xd1b54a32d192ed03ull)); }

private:
    std::uint64_t state_;
};

}  // namespace pb_courses
