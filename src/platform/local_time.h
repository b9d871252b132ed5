// A wall-clock reading in local time and its calendar arithmetic: a value type that the game,
// the engine's clock and the services all use, so it carries its own code.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace pb {

// A wall-clock reading in local time, without a time zone: "now plus 100 minutes" is calendar
// arithmetic on these fields.
struct LocalDateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;

    [[nodiscard]] LocalDateTime plus_minutes(int minutes) const;
    [[nodiscard]] std::string to_string() const;  // "YYYY-MM-DD HH:MM:SS"
    bool operator==(const LocalDateTime&) const = default;
};

namespace local_time_detail {

inline std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

inline int clamp_to_int(std::int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int>(value);
}

// The Gregorian calendar repeats every 400 years; folding years into one cycle keeps them inside
// the range of std::chrono::year whatever the reading holds.
constexpr std::int64_t days_per_400_years = 146097;

}  // namespace local_time_detail

inline LocalDateTime LocalDateTime::plus_minutes(int minutes) const {
    using namespace std::chrono;
    // Fields out of their ranges (month 13, day 0, Feb 30, hour 25) roll over into the next ones.
    const std::int64_t months_total = std::int64_t{year} * 12 + (std::int64_t{month} - 1);
    const std::int64_t whole_years = local_time_detail::floor_div(months_total, 12);
    const std::int64_t cycles = local_time_detail::floor_div(whole_years, 400);
    const auto month_of_cycle = static_cast<unsigned>(months_total - whole_years * 12) + 1;
    const sys_days first_of_month{std::chrono::year{static_cast<int>(whole_years - cycles * 400)} /
                                  std::chrono::month{month_of_cycle} / 1};

    const std::int64_t seconds_total = (std::int64_t{day} - 1) * 86400 + std::int64_t{hour} * 3600 +
                                       std::int64_t{minute} * 60 + second + std::int64_t{minutes} * 60;
    std::int64_t day_number = first_of_month.time_since_epoch().count() + local_time_detail::floor_div(seconds_total, 86400);
    const std::int64_t in_day = seconds_total - local_time_detail::floor_div(seconds_total, 86400) * 86400;
    const std::int64_t more_cycles = local_time_detail::floor_div(day_number, local_time_detail::days_per_400_years);
    day_number -= more_cycles * local_time_detail::days_per_400_years;

    const year_month_day date{sys_days{days{day_number}}};
    const hh_mm_ss<seconds> clock{seconds{in_day}};
    LocalDateTime result;
    result.year = local_time_detail::clamp_to_int(std::int64_t{static_cast<int>(date.year())} + (cycles + more_cycles) * 400);
    result.month = static_cast<int>(static_cast<unsigned>(date.month()));
    result.day = static_cast<int>(static_cast<unsigned>(date.day()));
    result.hour = static_cast<int>(clock.hours().count());
    result.minute = static_cast<int>(clock.minutes().count());
    result.second = static_cast<int>(clock.seconds().count());
    return result;
}

inline std::string LocalDateTime::to_string() const {
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return text;
}

}  // namespace pb
