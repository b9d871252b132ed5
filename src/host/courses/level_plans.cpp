/*
 * Turns the rows of the shipped level table into LevelPlan values, taking place, handler and
 * league from the game's level catalogue. Row i of the file and entry i of the catalogue describe
 * the same level, so both must keep the order of play. load_level_plans reports failure through
 * its error string, shipped_plans keeps one result for the whole run and throws instead, and
 * shipped_plan searches that kept list.
 */
#include "host/courses/level_plans.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "base/json_file.h"
#include "game/goal/goal_sequence.h"
#include "game/goal/level_catalogue.h"
#include "host/courses/section_catalogue.h"
#include "host/make_game.h"

namespace pb_courses {

std::optional<std::vector<LevelPlan>> load_level_plans(const std::filesystem::path& file, std::string* error) {
    std::string why;
    const auto doc = pb_base::read_json_file(file, pb_base::JsonLimits{}, &why);
    const std::string label = file.filename().string();
    if (!doc) {
        if (error) *error = label + ": " + why;
        return std::nullopt;
    }
    std::vector<LevelPlan> plans;
    // A missing key or a value of the wrong type makes the JSON library throw, and the catch below
    // turns that into the error text. Plans read before the failure are dropped, so a caller gets
    // the full list or nothing.
    try {
        const auto& windows = doc->at("windows");
        const double r0 = doc->at("goal_rate").at(0).get<double>(), r1 = doc->at("goal_rate").at(1).get<double>();
        const auto& levels = doc->at("levels");
        const auto& catalogue = pb_game::level_catalogue();
        // Both arrays are indexed by i alongside the catalogue below, so all three must have the
        // same length.
        if (levels.size() != catalogue.size() || windows.size() != catalogue.size())
            throw std::runtime_error(label + ": " + std::to_string(levels.size()) + " levels, the game has " +
                                     std::to_string(catalogue.size()));
        for (std::size_t i = 0; i < levels.size(); ++i) {
            const auto& l = levels[i];
            const pb_game::level_entry& entry = catalogue[i];
            const std::string where = label + ": levels[" + std::to_string(i) + "]";
            // The scene number is read only to check the order; a row moved out of place is
            // refused rather than paired with another level's handler.
            if (l.at("scene").get<int>() != entry.build_index)
                throw std::runtime_error(where + ": scene " + std::to_string(l.at("scene").get<int>()) +
                                         ", the level of that place in the order of play is scene " +
                                         std::to_string(entry.build_index));
            LevelPlan p;
            p.build_index = entry.build_index;
            p.role = entry.role;
            p.handler = std::string(entry.handler);
            p.levelnumber = entry.levelnumber;
            p.league = std::string(entry.league);
            // Counts 1 to 6 and starts again: i = 5 gives 6, i = 6 gives 1.
            p.rank = (static_cast<int>(i) % 6) + 1;
            p.seed = l.at("seed").get<std::uint64_t>();
            for (const auto& k : l.at("kinds")) p.kinds.push_back(k.get<std::string>());
            // Runs from 0 on the first level to 1 on the last; the guard avoids dividing zero by
            // zero when there is one level.
            const double t = levels.size() > 1 ? static_cast<double>(i) / static_cast<double>(levels.size() - 1) : 0;
            p.difficulty = t;
            p.window = windows.at(i).get<int>();
            p.goal_rate = r0 + (r1 - r0) * t;
            p.intro = i == 0;
            p.racer = l.value("racer", std::string());
            p.next_scene = pb_game::goal_rules_of(entry.handler).next_scene;
            plans.push_back(std::move(p));
        }
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
    return plans;
}

const std::vector<LevelPlan>& shipped_plans() {
    static const std::vector<LevelPlan> plans = [] {
        std::string error;
        auto p = load_level_plans(pb_host::assets_dir() / "courses" / "levels.json", &error);
        if (!p) throw std::runtime_error(error);
        return *p;
    }();
    return plans;
}

const LevelPlan* shipped_plan(int build_index) {
    // Searches by build index, since the list is in order of play. The pointer stays valid because
    // the list is static.
    for (const LevelPlan& p : shipped_plans())
        if (p.build_index == build_index) return &p;
    return nullptr;
}

}  // namespace pb_courses
