// Sines, cosines, arc tangents and powers from plain IEEE arithmetic, so that every build of the
// game computes the same bits. The C libraries' own functions (glibc on the desktop, musl in the
// browser) round some results to the other side of the last bit, and a run that turns bodies parts
// from there; a course made from a seed must come out byte for byte the same everywhere.
//
// Each function works in double and the float forms round once at the end, so a float result is
// the correctly rounded one but for inputs within about 1e-13 of a rounding boundary. Only + - * /,
// sqrt, floor and frexp/ldexp are used: IEEE makes those exact on every machine, provided the
// compiler fuses no multiply-add (the build turns contraction off).
#pragma once

#include <cmath>
#include <limits>

namespace pb::steady {

namespace detail {

// pi/2 and ln 2 in three parts; the first two hold 33 bits each, so n times them is exact for
// |n| < 2^20 (angles below about 1.6e6 radians reduce to full precision).
inline constexpr double pio2_1 = 0x1.921fb544p+0;
inline constexpr double pio2_2 = 0x1.0b4611a6p-34;
inline constexpr double pio2_3 = 0x1.3198a2e037073p-69;
inline constexpr double two_over_pi = 0x1.45f306dc9c883p-1;
inline constexpr double pio2 = 0x1.921fb54442d18p+0;
inline constexpr double pio4 = 0x1.921fb54442d18p-1;
inline constexpr double pi = 0x1.921fb54442d18p+1;
inline constexpr double ln2_1 = 0x1.62e42fefp-1;
inline constexpr double ln2_2 = 0x1.473de6afp-34;
inline constexpr double ln2_3 = 0x1.3c7673007e5edp-69;
inline constexpr double ln2 = 0x1.62e42fefa39efp-1;
inline constexpr double one_over_ln2 = 0x1.71547652b82fep+0;

// Taylor series on |r| <= pi/4 + a little: the first term left out is below 3e-14 of the result.
inline double sin_kernel(double r) {
    const double r2 = r * r;
    double p = 1.0 / 6227020800.0;  // 1/13!
    p = -1.0 / 39916800.0 + r2 * p;
    p = 1.0 / 362880.0 + r2 * p;
    p = -1.0 / 5040.0 + r2 * p;
    p = 1.0 / 120.0 + r2 * p;
    p = -1.0 / 6.0 + r2 * p;
    return r + r * r2 * p;
}

inline double cos_kernel(double r) {
    const double r2 = r * r;
    double p = 1.0 / 87178291200.0;  // 1/14!
    p = 1.0 / 479001600.0 - r2 * p;
    p = 1.0 / 3628800.0 - r2 * p;
    p = 1.0 / 40320.0 - r2 * p;
    p = 1.0 / 720.0 - r2 * p;
    p = 1.0 / 24.0 - r2 * p;
    p = 0.5 - r2 * p;
    return 1.0 - r2 * p;
}

// floor(u), without a call of the C library's floor where the target has no rounding instruction.
inline double floor_of(double u) {
    if (!(u > -2147483648.0 && u < 2147483647.0)) return std::floor(u);
    const int i = static_cast<int>(u);  // towards zero
    return static_cast<double>(i) > u ? i - 1 : i;
}

// x = n * pi/2 + r with |r| <= pi/4; returns n mod 4.
inline int reduce(double x, double& r) {
    if (std::fabs(x) < 0.78) {  // n is 0 and r is x: the steps below would give these bits too
        r = x;
        return 0;
    }
    const double n = floor_of(x * two_over_pi + 0.5);
    r = ((x - n * pio2_1) - n * pio2_2) - n * pio2_3;
    return static_cast<int>(n - 4.0 * floor_of(n * 0.25));
}

// 1/3, 1/5, ... 1/49, worked out as the program is built (IEEE division: the same on every build).
inline constexpr int atan_terms = 24;
struct OddReciprocals {
    double v[atan_terms];
    constexpr OddReciprocals() : v{} {
        for (int k = 0; k < atan_terms; ++k) v[k] = 1.0 / (2 * k + 3);
    }
};
inline constexpr OddReciprocals odd_reciprocals{};

// atan on [0, inf): folded into |u| <= tan(pi/8), where 25 terms of the series leave an error
// below 1e-20.
inline double atan_positive(double a) {
    double base = 0, u = a, sign = 1;
    if (a > 2.414213562373095) {
        base = pio2;
        u = 1.0 / a;
        sign = -1;
    } else if (a > 0.4142135623730950) {
        base = pio4;
        u = (a - 1.0) / (a + 1.0);
    }
    const double u2 = u * u;
    double p = odd_reciprocals.v[atan_terms - 1];
    for (int k = atan_terms - 2; k >= 0; --k) p = odd_reciprocals.v[k] - u2 * p;
    return base + sign * (u - u * u2 * p);
}

inline double exp_finite(double z) {
    if (z > 709.782712893384) return std::numeric_limits<double>::infinity();
    if (z < -745.2) return 0.0;
    const double n = floor_of(z * one_over_ln2 + 0.5);
    const double r = ((z - n * ln2_1) - n * ln2_2) - n * ln2_3;  // |r| <= 0.347
    double p = 1.0;  // 1 + r + r^2/2 + ... + r^13/13!, nested
    for (int k = 13; k >= 1; --k) p = 1.0 + r * p / k;
    return std::ldexp(p, static_cast<int>(n));
}

// log of a positive finite x.
inline double log_positive(double x) {
    int e = 0;
    double m = std::frexp(x, &e);  // x = m * 2^e, m in [0.5, 1)
    if (m < 0.7071067811865476) {
        m *= 2;
        --e;
    }
    const double s = (m - 1.0) / (m + 1.0);  // |s| <= 0.1716
    const double s2 = s * s;
    double p = 1.0 / 21.0;
    for (int k = 19; k >= 1; k -= 2) p = 1.0 / k + s2 * p;
    return e * ln2_1 + (e * ln2_2 + 2.0 * s * p);
}

inline bool is_integer(double y) { return std::floor(y) == y; }
inline bool is_odd_integer(double y) { return is_integer(y) && std::floor(y * 0.5) != y * 0.5; }

}  // namespace detail

inline double sin(double x) {
    if (!std::isfinite(x)) return x - x;
    if (x == 0) return x;  // keeps the sign of a zero
    double r = 0;
    switch (detail::reduce(x, r)) {
        case 0: return detail::sin_kernel(r);
        case 1: return detail::cos_kernel(r);
        case 2: return -detail::sin_kernel(r);
        default: return -detail::cos_kernel(r);
    }
}

inline double cos(double x) {
    if (!std::isfinite(x)) return x - x;
    double r = 0;
    switch (detail::reduce(x, r)) {
        case 0: return detail::cos_kernel(r);
        case 1: return -detail::sin_kernel(r);
        case 2: return -detail::cos_kernel(r);
        default: return detail::sin_kernel(r);
    }
}

inline void sincos(double x, double& s, double& c) {
    if (!std::isfinite(x)) {
        s = c = x - x;
        return;
    }
    double r = 0;
    const int q = detail::reduce(x, r);
    const double sr = x == 0 ? x : detail::sin_kernel(r), cr = detail::cos_kernel(r);
    switch (q) {
        case 0: s = sr, c = cr; break;
        case 1: s = cr, c = -sr; break;
        case 2: s = -sr, c = -cr; break;
        default: s = -cr, c = sr; break;
    }
}

inline double atan(double x) {
    if (std::isnan(x)) return x;
    if (std::isinf(x)) return std::copysign(detail::pio2, x);
    return std::copysign(detail::atan_positive(std::fabs(x)), x);
}

// The quadrants and signed zeros as C's atan2 gives them.
inline double atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const bool left = std::signbit(x);
    double a;
    if (y == 0) {
        a = left ? detail::pi : 0.0;
    } else if (std::isinf(x) && std::isinf(y)) {
        a = left ? 3 * detail::pio4 : detail::pio4;
    } else {
        const double ay = std::fabs(y), ax = std::fabs(x);
        a = ay <= ax ? detail::atan_positive(ay / ax) : detail::pio2 - detail::atan_positive(ax / ay);
        if (left) a = detail::pi - a;
    }
    return std::copysign(a, y);
}

// NaN outside [-1, 1], as the C functions give.
inline double asin(double x) {
    if (!(std::fabs(x) <= 1)) return std::numeric_limits<double>::quiet_NaN();
    return atan2(x, std::sqrt((1.0 - x) * (1.0 + x)));
}

inline double acos(double x) {
    if (!(std::fabs(x) <= 1)) return std::numeric_limits<double>::quiet_NaN();
    return atan2(std::sqrt((1.0 - x) * (1.0 + x)), x);
}

// C's pow, special values included.
inline double pow(double x, double y) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    if (y == 0 || x == 1) return 1.0;
    if (std::isnan(x) || std::isnan(y)) return x + y;
    if (std::isinf(y)) {
        const double ax = std::fabs(x);
        if (ax == 1) return 1.0;
        return (ax < 1) == (y > 0) ? 0.0 : inf;
    }
    const bool odd = detail::is_odd_integer(y);
    if (x == 0 || std::isinf(x)) {
        // Both behave as 1/0 and 0 for the sign of the power; an odd power keeps x's sign.
        const double m = (x == 0) == (y < 0) ? inf : 0.0;
        return odd ? std::copysign(m, x) : m;
    }
    double sign = 1;
    if (x < 0) {
        if (!detail::is_integer(y)) return std::numeric_limits<double>::quiet_NaN();
        if (odd) sign = -1;
        x = -x;
    }
    return sign * detail::exp_finite(y * detail::log_positive(x));
}

inline float sin(float x) { return static_cast<float>(sin(static_cast<double>(x))); }
inline float cos(float x) { return static_cast<float>(cos(static_cast<double>(x))); }
inline void sincos(float x, float& s, float& c) {
    if (x == 0) {  // what the series gives for a zero, signed as x, without working it out
        s = x;
        c = 1;
        return;
    }
    double ds = 0, dc = 0;
    sincos(static_cast<double>(x), ds, dc);
    s = static_cast<float>(ds);
    c = static_cast<float>(dc);
}
inline float atan(float x) { return static_cast<float>(atan(static_cast<double>(x))); }
inline float atan2(float y, float x) {
    return static_cast<float>(atan2(static_cast<double>(y), static_cast<double>(x)));
}
inline float asin(float x) { return static_cast<float>(asin(static_cast<double>(x))); }
inline float acos(float x) { return static_cast<float>(acos(static_cast<double>(x))); }
inline float pow(float x, float y) {
    return static_cast<float>(pow(static_cast<double>(x), static_cast<double>(y)));
}

}  // namespace pb::steady
