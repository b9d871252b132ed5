/*
 * Checks the two number parsers against tables of text and expected value, where nullopt means the
 * text is refused. A number has to fill the whole text, so spaces, trailing letters and a second
 * sign are all refused.
 */
#include "base/numbers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(Numbers, DecimalsAreWholeFinitePlainTokens) {
    // Too small and too large are treated differently: 1e-400 becomes 0, while 1e400 is refused
    // because it has no finite value. A digit on one side of the point is enough, but a lone point
    // is not.
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"12", 12.0},       {"-0.5", -0.5},          {".25", 0.25},         {"1e-3", 0.001},    {"+2", 2.0},
        {"3.", 3.0},        {"1e-400", 0.0},         {"", std::nullopt},    {"1.5x", std::nullopt},
        {"0x10", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt}, {"-inf", std::nullopt},
        {"1e400", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt}, {"1e", std::nullopt},
        {".", std::nullopt}, {"+-1", std::nullopt},  {"--1", std::nullopt}, {"1,5", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(pb_base::parse_decimal(c.text), c.value) << '"' << c.text << '"';
}

TEST(Numbers, IntegersAreDigitsWithASign) {
    // 2147483648 is one past the 32-bit range and has to come through whole. The twenty nines
    // exceed 64 bits and are refused, not clamped.
    const struct {
        const char* text;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"0", 0},           {"-7", -7},            {"+15", 15},           {"2147483648", 2147483648LL},
        {"", std::nullopt}, {"-", std::nullopt},   {"+", std::nullopt},   {"3abc", std::nullopt},
        {"1.5", std::nullopt}, {"1e3", std::nullopt}, {"0x10", std::nullopt}, {"+-1", std::nullopt},
        {" 1", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(pb_base::parse_integer(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
