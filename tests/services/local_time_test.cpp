/*
 * Checks the calendar arithmetic and the text form of pb::LocalDateTime, which holds plain date
 * and time fields with no time zone. plus_minutes() returns a new value and carries overflow from
 * minutes up to years, forwards or backwards. It also brings fields that start out of range into
 * range, even when it adds zero.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/services.h"

namespace {

using pb::LocalDateTime;

TEST(ServicesLocalTime, PlusMinutesRollsTheCalendar) {
    struct Case {
        const char* name;
        LocalDateTime start;
        int minutes;
        LocalDateTime expected;
    };
    // Most cases add 100 minutes, or 1:40, so 23:30 becomes 25:10 and rolls over to 01:10 the next
    // day. Leap years follow the Gregorian rule: 2000 has a February 29 but 1900 does not.
    // INT32_MAX minutes are 1491308 days and 127 minutes, which explains the 02:07 at the end of
    // that case.
    const std::vector<Case> cases = {
        {"within the day", {2024, 5, 10, 10, 0, 0}, 100, {2024, 5, 10, 11, 40, 0}},
        {"into the next day", {2024, 5, 10, 23, 30, 0}, 100, {2024, 5, 11, 1, 10, 0}},
        {"into the next year", {2023, 12, 31, 23, 0, 0}, 100, {2024, 1, 1, 0, 40, 0}},
        {"Feb 28 in a leap year", {2024, 2, 28, 23, 0, 0}, 100, {2024, 2, 29, 0, 40, 0}},
        {"Feb 28 in a common year", {2023, 2, 28, 23, 0, 0}, 100, {2023, 3, 1, 0, 40, 0}},
        {"Feb 29 into March", {2024, 2, 29, 23, 0, 0}, 100, {2024, 3, 1, 0, 40, 0}},
        {"century not leap", {1900, 2, 28, 12, 0, 0}, 24 * 60, {1900, 3, 1, 12, 0, 0}},
        {"400th year leap", {2000, 2, 28, 12, 0, 0}, 24 * 60, {2000, 2, 29, 12, 0, 0}},
        {"30-day month", {2024, 4, 30, 23, 59, 0}, 1, {2024, 5, 1, 0, 0, 0}},
        {"seconds are kept", {2024, 5, 10, 10, 0, 30}, 100, {2024, 5, 10, 11, 40, 30}},
        {"zero", {2024, 5, 10, 10, 0, 0}, 0, {2024, 5, 10, 10, 0, 0}},
        {"backwards over a leap day", {2024, 3, 1, 0, 10, 0}, -20, {2024, 2, 29, 23, 50, 0}},
        {"backwards over a year", {2024, 1, 1, 0, 0, 0}, -1, {2023, 12, 31, 23, 59, 0}},
        {"a year ahead over a leap day", {2023, 3, 1, 0, 0, 0}, 365 * 24 * 60, {2024, 2, 29, 0, 0, 0}},
        {"a week ahead", {2024, 12, 28, 20, 0, 0}, 7 * 24 * 60, {2025, 1, 4, 20, 0, 0}},
        {"month 13 is January", {2023, 13, 1, 0, 0, 0}, 0, {2024, 1, 1, 0, 0, 0}},
        {"Feb 30 is March 2", {2023, 2, 30, 8, 0, 0}, 0, {2023, 3, 2, 8, 0, 0}},
        {"day 0 is the last of the month before", {2024, 3, 0, 8, 0, 0}, 0, {2024, 2, 29, 8, 0, 0}},
        {"hour 25 is the next day", {2024, 12, 31, 25, 0, 0}, 0, {2025, 1, 1, 1, 0, 0}},
        {"far past the years of std::chrono", {40000, 1, 1, 0, 0, 0}, -1, {39999, 12, 31, 23, 59, 0}},
        {"far before them, not a leap year", {-5000, 3, 1, 0, 0, 0}, -1, {-5000, 2, 28, 23, 59, 0}},
        {"the most minutes", {2024, 1, 1, 0, 0, 0}, INT32_MAX, {6107, 1, 24, 2, 7, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LocalDateTime result = c.start.plus_minutes(c.minutes);
        // The message adds the result as text, which is easier to read than the fields when a case
        // fails.
        EXPECT_EQ(result, c.expected) << result.to_string();
    }
}

TEST(ServicesLocalTime, PlusMinutesAndBackIsTheStart) {
    const LocalDateTime start{2024, 2, 29, 13, 17, 5};
    // 59 and 60 lie either side of an hour, 1439 and 1440 either side of a day, and 3000000
    // minutes cross more than five years. The start is a leap day, so the way back must find
    // February 29 again.
    for (const int minutes : {1, 59, 60, 1439, 1440, 100000, 3000000}) {
        SCOPED_TRACE(minutes);
        EXPECT_EQ(start.plus_minutes(minutes).plus_minutes(-minutes), start);
    }
}

TEST(ServicesLocalTime, ToStringPadsEveryField) {
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((LocalDateTime{2024, 2, 9, 7, 5, 3}).to_string(), "2024-02-09 07:05:03");
    // A default value is the first day of 1970, not all zeros, so its month and day are valid.
    EXPECT_EQ((LocalDateTime{}).to_string(), "1970-01-01 00:00:00");
}

}  // namespace
