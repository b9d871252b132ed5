// The thirty goal handlers, one per level: one class, made once for every row of the completion
// table (goal_table.cpp) and registered under that row's type name, so the names are written there
// alone. An amateur row's handler has an animator as `kaleci`; a row with achievements adds their
// scene fields and the UnlockAchievement actions.
#pragma once

#include <string>

#include "game/goal/goal_sequence.h"

namespace pb_game {

template <class Kaleci>
class table_goal_handler final : public goal_handler_with<Kaleci> {
public:
    explicit table_goal_handler(const goal_rules& row) : goal_handler_with<Kaleci>(row) {
        if (row.achievements.size() > 0) first_achievement = row.achievements[0].id;
        if (row.achievements.size() > 1) second_achievement = row.achievements[1].id;
    }

    // The identifiers, under the scene field names of the row.
    std::string first_achievement, second_achievement;

    void UnlockAchievement() { this->report_achievement(first_achievement); }
    void UnlockAchievement2() { this->report_achievement(second_achievement); }

    static void register_type(pb::Registry& registry, const goal_rules& row) {
        auto type = goal_handler::register_as<table_goal_handler>(registry, row);
        if (row.achievements.size() > 0) {
            type.field(std::string(row.achievements[0].field), &table_goal_handler::first_achievement);
            type.action("UnlockAchievement", &table_goal_handler::UnlockAchievement);
        }
        if (row.achievements.size() > 1) {
            type.field(std::string(row.achievements[1].field), &table_goal_handler::second_achievement);
            type.action("UnlockAchievement2", &table_goal_handler::UnlockAchievement2);
        }
    }

protected:
    void unlock_achievement(int which) override {
        if (which == 2) UnlockAchievement2();
        else UnlockAchievement();
    }
};

// Registers one handler for each row of the table.
void register_goal_handlers(pb::Registry& registry);

}  // namespace pb_game
