/*
 * Shifts a calendar date and time by a number of minutes and formats it as text. plus_minutes
 * turns the time of day into seconds, moves whole days into a Date, and lets Date::normalize roll
 * day, month and year into range. The arithmetic is 64-bit, and only the final year is clamped
 * back to int.
 */
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/services.h"

namespace pb {

namespace {

bool is_leap_year(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(std::int64_t year, int month) {
    // The month must already be 1 to 12, as it indexes the table.
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

// Rounds down where plain division rounds towards zero: floor_div(-1, 12) is -1, not 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Calendar fields with room to run past their ranges while rolling.
struct Date {
    std::int64_t year;
    int month;
    std::int64_t day;

    void next_month() {
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    void previous_month() {
        if (--month < 1) {
            month = 12;
            --year;
        }
    }
    // Brings the day into its month, also for a reading that starts out of range (Feb 30, day 0).
    void normalize() {
        // The calendar repeats every 400 years, so long spans need not be walked month by month.
        constexpr std::int64_t days_per_400_years = 146097;
        if (day > days_per_400_years || day < -days_per_400_years) {
            // Day 300000 gives 2 cycles, leaving day 7806 and a year 800 later.
            const std::int64_t cycles = day / days_per_400_years;
            day -= cycles * days_per_400_years;
            year += cycles * 400;
        }
        while (day > days_in_month(year, month)) {
            day -= days_in_month(year, month);
            next_month();
        }
        // Steps back first, because the days to add are those of the earlier month: March 0
        // becomes the last day of February.
        while (day < 1) {
            previous_month();
            day += days_in_month(year, month);
        }
    }
};

int clamp_to_int(std::int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int>(value);
}

}  // namespace

LocalDateTime LocalDateTime::plus_minutes(int minutes) const {
    constexpr std::int64_t seconds_per_day = 24 * 60 * 60;

    // Month 14 becomes February of the next year, and month 0 December of the year before.
    const std::int64_t month_index = static_cast<std::int64_t>(month) - 1;
    Date date{static_cast<std::int64_t>(year) + floor_div(month_index, 12),
              static_cast<int>(month_index - floor_div(month_index, 12) * 12) + 1, day};

    const std::int64_t seconds = static_cast<std::int64_t>(hour) * 3600 + static_cast<std::int64_t>(minute) * 60 +
                                 second + static_cast<std::int64_t>(minutes) * 60;
    // 00:10 minus 30 minutes is -1200 seconds: one day back, with 85200 seconds left, which is
    // 23:40.
    date.day += floor_div(seconds, seconds_per_day);
    const std::int64_t in_day = seconds - floor_div(seconds, seconds_per_day) * seconds_per_day;
    date.normalize();

    LocalDateTime result;
    result.year = clamp_to_int(date.year);
    result.month = date.month;
    result.day = static_cast<int>(date.day);
    result.hour = static_cast<int>(in_day / 3600);
    result.minute = static_cast<int>(in_day / 60 % 60);
    result.second = static_cast<int>(in_day % 60);
    return result;
}

std::string LocalDateTime::to_string() const {
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return text;
}

}  // namespace pb
