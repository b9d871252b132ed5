/*
 * Keeps the best time, stars and health of each level or named place in the preference store, with
 * assisted runs under separate keys. `note_run` reads the old record, judges each figure by itself
 * and writes only those that improved, so a record can combine figures from different runs. Times
 * are stored in milliseconds and health in tenths, and `read` converts them back.
 */
#include "game/saved/records.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pb_game {

namespace records {

namespace {

// For example, "time", "3" and assisted give "assist_best_time_3".
std::string key(const char* what, const std::string& place, bool assisted) {
    return std::string(assisted ? "assist_" : "") + "best_" + what + "_" + place;
}

// Never below 1, because `read` takes a stored time of 0 as no record: 0.0004 s rounds to 0 and is
// kept as 1. The upper bound fits 32 bits.
std::int32_t millis(double seconds) {
    return static_cast<std::int32_t>(std::clamp(std::lround(seconds * 1000.0), 1L, 2'000'000'000L));
}

std::int32_t tenths(float health) { return static_cast<std::int32_t>(std::lround(std::max(0.0f, health) * 10.0f)); }

}  // namespace

std::string time_key(int build_index, bool assisted) { return key("time", std::to_string(build_index), assisted); }
std::string stars_key(int build_index, bool assisted) { return key("stars", std::to_string(build_index), assisted); }
std::string health_key(int build_index, bool assisted) { return key("health", std::to_string(build_index), assisted); }

level_record read(const pb::PrefStore& prefs, int build_index, bool assisted) {
    return read(prefs, std::to_string(build_index), assisted);
}

improvements note_run(pb::PrefStore& prefs, int build_index, bool assisted, const run_figures& run) {
    return note_run(prefs, std::to_string(build_index), assisted, run);
}

level_record read(const pb::PrefStore& prefs, const std::string& place, bool assisted) {
    level_record r;
    const std::string t = key("time", place, assisted);
    // The time alone decides whether a record exists; stars and health are not looked at without
    // it.
    r.any = prefs.has_key(t) && prefs.get_int(t) > 0;
    if (!r.any) return r;
    r.seconds = prefs.get_int(t) / 1000.0;
    r.stars = prefs.get_int(key("stars", place, assisted));
    r.health = static_cast<float>(prefs.get_int(key("health", place, assisted))) / 10.0f;
    return r;
}

improvements note_run(pb::PrefStore& prefs, const std::string& place, bool assisted, const run_figures& run) {
    const level_record was = read(prefs, place, assisted);
    improvements better;
    // Compared as stored, so a run equal to the record to the millisecond writes nothing.
    better.time = !was.any || millis(run.seconds) < prefs.get_int(key("time", place, assisted));
    better.stars = !was.any || run.stars > was.stars;
    // Compared in stored tenths: 7.24 becomes 72 and does not beat a stored 72.
    better.health = !was.any || tenths(run.health) > prefs.get_int(key("health", place, assisted));
    // The time last: its key says the level has records, so a kill before it leaves none half made.
    if (better.stars) prefs.set_int(key("stars", place, assisted), run.stars);
    if (better.health) prefs.set_int(key("health", place, assisted), tenths(run.health));
    if (better.time) prefs.set_int(key("time", place, assisted), millis(run.seconds));
    return better;
}

}  // namespace records

std::string seconds_text(double seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", std::max(0.0, seconds));
    return buf;
}

// Always three signs: 2 gives "★★☆", and counts outside 0 to 3 show as none or all filled.
std::string stars_text(int stars) {
    std::string out;
    for (int i = 1; i <= 3; ++i) out += i <= stars ? "★" : "☆";
    return out;
}

}  // namespace pb_game
