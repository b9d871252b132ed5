/*
 * Derives the day's course from the local date and keeps its rewards, records and wording. A date
 * becomes a number, the number a seed, and run_of compares seeds to tell the day's course from a
 * code's. The resulting course_run then decides the record key, the coins due and the texts. The
 * board repeats the date-to-key path for past days to read their records.
 */
#include "game/daily/daily_course.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/daily/course_code.h"
#include "game/saved/coins.h"
#include "platform/text.h"
#include "platform/world.h"

namespace pb_game::daily {

std::int32_t day_number(const pb::LocalDateTime& when) { return when.year * 10000 + when.month * 100 + when.day; }

std::string day_text(std::int32_t day) {
    char buf[16];
    // 20261226 splits into 2026, 12 and 26; the ten characters and the terminator fit the buffer.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", day / 10000, day / 100 % 100, day % 100);
    return buf;
}

std::uint64_t seed_of_day(std::int32_t day) {
    // splitmix64's finaliser: neighbouring dates land far apart, and the same date on every machine.
    std::uint64_t z = static_cast<std::uint64_t>(day) + 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    // Cut to 40 bits so that a course code can name the day's seed without loss.
    return z & course_code::largest_seed;
}

std::uint64_t seed_of_today(const pb::World& world) { return seed_of_day(day_number(world.local_now())); }

// Only the seed decides: typing the code of today's course makes it the daily run, with its reward
// and its record place.
course_run run_of(std::uint64_t seed, std::int32_t today) { return {seed == seed_of_day(today), today, seed}; }

course_run current_run(pb::World& world) {
    return run_of(world.courses().playing(), day_number(world.local_now()));
}

std::string record_place(const course_run& run) {
    return run.daily ? "daily_" + std::to_string(run.day) : "course_" + std::to_string(run.seed);
}

std::int32_t reward_due(const pb::PrefStore& prefs, const course_run& run) {
    if (!run.daily) return 0;
    // Only the last day paid is stored, so a run of another day finds a different number and is
    // due the reward.
    return prefs.get_int(paid_key) == run.day ? 0 : reward;
}

std::int32_t pay(pb::PrefStore& prefs, const course_run& run) {
    const std::int32_t due = reward_due(prefs, run);
    if (due == 0) return 0;
    // The day first: a kill between the two writes loses the coins rather than paying them twice.
    prefs.set_int(paid_key, run.day);
    change_coins(prefs, due);
    return due;
}

std::string course_name(const course_run& run) {
    if (run.daily) return pb::player_text_with(pb::player_text("Günlük parkur · {0}"), {day_text(run.day)});
    return pb::player_text_with(pb::player_text("Parkur kodu {0}"), {course_code::encode(run.seed)});
}

std::string no_reward_text(const course_run& run) {
    return run.daily ? pb::player_text("Günün ödülü bugün alındı") : pb::player_text("Kodla oynanan parkur jeton vermez");
}

std::string best_text(const course_run& run, const level_record& best, bool new_best) {
    const std::string time = seconds_text(best.seconds), stars = stars_text(best.stars);
    if (new_best) return pb::player_text_with(pb::player_text("Yeni rekor! {0} sn · {1}"), {time, stars});
    if (run.daily) return pb::player_text_with(pb::player_text("Günün rekoru: {0} sn · {1}"), {time, stars});
    return pb::player_text_with(pb::player_text("Bu kodun rekoru: {0} sn · {1}"), {time, stars});
}

star_thresholds thresholds_from_countdown(float countdown) {
    if (countdown <= 0) return {};
    // Undoes the larger of s x 1.3 and s + 7 by taking the smaller inverse. A 20 s solution has a
    // countdown of 27: 27 / 1.3 is about 20.8 and 27 - 7 is 20, so 20 is used, giving 26 s for two
    // stars and 22 s for three. The floor of 1 keeps countdowns of 7 or less from yielding zero or
    // negative times.
    const double solution = std::max(1.0, std::min(countdown / 1.3, countdown - 7.0));
    // The 1e-9 absorbs floating-point excess, so a product a hair above 22 stays 22 instead of
    // becoming 22.5.
    auto half_up = [](double s) { return static_cast<float>(std::ceil(s * 2 - 1e-9) / 2); };
    return {half_up(solution * 1.3), half_up(solution * 1.1), 100};
}

void play_again(pb::World& world) {
    // The time scale is restored only if the course was accepted; a refusal leaves it as it was.
    if (world.courses().play(world.courses().playing())) world.set_time_scale(1);
}

std::string board_line(const board_row& row) {
    if (!row.record.any) return day_text(row.day) + "   —";
    return day_text(row.day) + "   " + seconds_text(row.record.seconds) + "   " + stars_text(row.record.stars);
}

std::vector<board_row> board(const pb::PrefStore& prefs, const pb::LocalDateTime& today) {
    std::vector<board_row> rows;
    pb::LocalDateTime noon = today;
    // Noon is twelve hours from either midnight, so steps of 24 hours stay on the intended date
    // even if a clock change moves the result by an hour.
    noon.hour = 12;
    noon.minute = noon.second = 0;
    for (int back = 0; back < board_days; ++back) {
        const std::int32_t day = day_number(noon.plus_minutes(-24 * 60 * back));
        rows.push_back({day, records::read(prefs, record_place({true, day, seed_of_day(day)}), false)});
    }
    return rows;
}

}  // namespace pb_game::daily
