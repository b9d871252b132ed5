// The steady functions: correctly rounded floats (against the C library's double functions rounded
// once), the C functions' special values, and the program's own sinf and kin being the ones the
// dynamic linker hands the physics library.
#include "platform/steady_math.h"


#include <dlfcn.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

namespace st = pb::steady;

int ulps_apart(float a, float b) {
    const auto ia = static_cast<std::int64_t>(std::bit_cast<std::int32_t>(a));
    const auto ib = static_cast<std::int64_t>(std::bit_cast<std::int32_t>(b));
    return static_cast<int>(std::llabs(ia - ib));
}

// The C library's double functions, rounded to float, are the correctly rounded float but within
// a hair of a rounding boundary; the steady ones must agree with them there, and be within one
// unit of the last place everywhere.
TEST(SteadyMath, FloatsAreCorrectlyRounded) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> wide(-200.0f, 200.0f), unit(-1.0f, 1.0f), base(0.0f, 4.0f);
    struct Tally {
        const char* name;
        int off = 0, worst = 0;
    };
    Tally tally[7] = {{"sin"}, {"cos"}, {"atan"}, {"atan2"}, {"asin"}, {"acos"}, {"pow"}};
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
        const float x = wide(gen), y = wide(gen), u = unit(gen), b = base(gen), e = unit(gen) * 20.0f;
        const float got[7] = {st::sin(x), st::cos(x), st::atan(x), st::atan2(y, x), st::asin(u), st::acos(u), st::pow(b, e)};
        const float want[7] = {
            static_cast<float>(std::sin(double{x})),        static_cast<float>(std::cos(double{x})),
            static_cast<float>(std::atan(double{x})),       static_cast<float>(std::atan2(double{y}, double{x})),
            static_cast<float>(std::asin(double{u})),       static_cast<float>(std::acos(double{u})),
            static_cast<float>(std::pow(double{b}, double{e}))};
        for (int k = 0; k < 7; ++k) {
            const int d = ulps_apart(got[k], want[k]);
            if (d) ++tally[k].off;
            tally[k].worst = std::max(tally[k].worst, d);
        }
    }
    for (const Tally& t : tally) {
        EXPECT_LE(t.worst, 1) << t.name;
        EXPECT_LE(t.off, 2) << t.name << ": off in " << t.off << " of " << n;
    }
}

TEST(SteadyMath, DoublesAreCloseToTheLibrary) {
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> x(-5000.0, 5000.0);
    for (int i = 0; i < 100000; ++i) {
        const double v = x(gen);
        ASSERT_NEAR(st::sin(v), std::sin(v), 1e-13) << v;
        ASSERT_NEAR(st::cos(v), std::cos(v), 1e-13) << v;
        double s = 0, c = 0;
        st::sincos(v, s, c);
        ASSERT_EQ(s, st::sin(v));
        ASSERT_EQ(c, st::cos(v));
    }
}

// The float sincos is the float sin and cos bit for bit (signs of zero included): turns made
// from either must hash the same.
TEST(SteadyMath, FloatSincosIsSinAndCos) {
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> angle(-720.0f, 720.0f);
    const float picks[] = {0.0f, -0.0f, 90.0f, -90.0f, 180.0f, -180.0f, 1e-20f};
    for (int i = 0; i < 20000; ++i) {
        const float v = i % 3 == 0 ? picks[(i / 3) % 7] : angle(gen);
        float s = 0, c = 0;
        st::sincos(v, s, c);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(s), std::bit_cast<std::uint32_t>(st::sin(v))) << v;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(c), std::bit_cast<std::uint32_t>(st::cos(v))) << v;
    }
}

// Special values, held bit for bit (NaN for NaN) to the C library's, which follows C's annex F; the
// ordinary pairs of the table only to within a few units of the last place.
TEST(SteadyMath, SpecialValuesAreTheCLibrarys) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto same = [](double got, double want) {
        return (std::isnan(got) && std::isnan(want)) || std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(want);
    };
    for (double x : {0.0, -0.0, inf, -inf, nan}) {
        EXPECT_TRUE(same(st::sin(x), std::sin(x))) << "sin " << x;
        EXPECT_TRUE(same(st::atan(x), std::atan(x))) << "atan " << x;
    }
    for (double x : {1.0, -1.0, 0.0, -0.0, 1.0000001, -2.0, nan}) {
        EXPECT_TRUE(same(st::asin(x), std::asin(x))) << "asin " << x;
        EXPECT_TRUE(same(st::acos(x), std::acos(x))) << "acos " << x;
    }
    auto special = [](double v) { return v == 0 || !std::isfinite(v); };
    auto close = [&](double got, double want) {
        return same(got, want) || std::fabs(got - want) <= 1e-15 * std::fabs(want);
    };
    const double values[] = {0.0, -0.0, 1.0, -1.0, 2.5, -2.5, 3.0, -3.0, 0.5, -0.5, inf, -inf, nan};
    for (double y : values)
        for (double x : values) {
            const bool exact = special(x) || special(y);
            const double a = st::atan2(y, x), p = st::pow(x, y);
            EXPECT_TRUE(exact ? same(a, std::atan2(y, x)) : close(a, std::atan2(y, x))) << "atan2 " << y << ", " << x;
            EXPECT_TRUE(exact || x == 1 ? same(p, std::pow(x, y)) : close(p, std::pow(x, y))) << "pow " << x << ", " << y;
        }
    // A negative base with a whole power; the float forms land on the exact result.
    EXPECT_EQ(st::pow(-2.0f, 3.0f), -8.0f);
    EXPECT_EQ(st::pow(-2.0f, 2.0f), 4.0f);
    EXPECT_EQ(st::pow(0.5f, -2.0f), 4.0f);
    EXPECT_TRUE(std::isnan(st::pow(-2.0f, 0.5f)));
}

// The physics library is a shared library on the desktop: its calls reach whichever sinf the dynamic
// linker finds first, and that must be the program's.
TEST(SteadyMath, TheProgramsOwnCFunctionsComeFirst) {
    void* libm = dlopen("libm.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!libm) libm = dlopen("libm.so.6", RTLD_NOW);
    ASSERT_NE(libm, nullptr);
    for (const char* name : {"sinf", "cosf", "sincosf", "atan2f", "asinf", "acosf", "powf"}) {
        void* first = dlsym(RTLD_DEFAULT, name);
        ASSERT_NE(first, nullptr) << name;
        EXPECT_NE(first, dlsym(libm, name)) << name << " is the C library's";
    }
    auto* sinf_first = reinterpret_cast<float (*)(float)>(dlsym(RTLD_DEFAULT, "sinf"));
    auto* atan2f_first = reinterpret_cast<float (*)(float, float)>(dlsym(RTLD_DEFAULT, "atan2f"));
    for (float x = -10.0f; x < 10.0f; x += 0.0137f) {
        ASSERT_EQ(sinf_first(x), st::sin(x)) << x;
        ASSERT_EQ(atan2f_first(x, 0.7f), st::atan2(x, 0.7f)) << x;
    }
    dlclose(libm);
}

}  // namespace
