// The goal sequence that every level's goal handler runs. The thirty handlers differ only in the
// values and step orders of their row in the completion table (goal_table.cpp), which also names them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "game/daily/daily_course.h"
#include "game/online/game_service_ids.h"
#include "platform/registry.h"
#include "platform/services.h"

namespace pb_game {

// The completion steps of `bitti`. The numbered ones are the common steps 1 to 8.
enum class goal_step : std::uint8_t {
    pay_reward,           // 1
    show_balance,         // 2
    freeze,               // 3
    celebration_off,      // 4
    show_replay,          // 5
    set_flag,             // 6
    destroy_banner,       // 7
    report_score,         // 8: only when signed in, then the line "skor=10"
    set_second_flag,      // 6 once more, with the row's second flag
    load_next_scene,      // takes effect after `bitti` has returned
    unlock_achievement,   // UnlockAchievement()
    unlock_achievement2,  // UnlockAchievement2()
    young_star_progress,  // 40 for achievement_young_star, signed in or not, no callback
    log_score_added,      // the line "scoreeklendi"
};

// How the goal stops the goalkeeper.
enum class keeper_stop : std::uint8_t {
    animator,      // the handler's own `kaleci` animator is disabled; the shared speed is left alone
    shared_speed,  // kaleci_2::kaleci_hiz: 2 at start-up, 0 at the goal
};

// An achievement a handler reports: the scene field that holds its identifier, and the default.
struct achievement_field {
    std::string_view field;
    const char* id;
};

// One row of the completion table.
struct goal_rules {
    std::string_view type;           // the component type the scenes use; written only here
    std::int32_t reward;             // coins paid by `bitti`
    std::int64_t score;              // reported to leaderboardID when signed in
    bool* flag;                      // the next level's unlock flag
    bool* second_flag;               // a second flag, or null
    int next_scene;                  // the scene `bitti` loads, or -1
    const char* ad_unit;             // the level-end interstitial's unit, or null for none
    keeper_stop keeper;              // animator: an amateur handler, whose `kaleci` is an animator
    std::vector<goal_step> order;    // the steps of `bitti`, in order
    // What UnlockAchievement reports, then UnlockAchievement2; the actions exist only with a row here.
    std::vector<achievement_field> achievements{};
};

// Thirty rows, in order of play.
[[nodiscard]] const std::vector<goal_rules>& goal_table();
// The row of a handler type, for tools that report on levels; aborts on a name with no row.
[[nodiscard]] const goal_rules& goal_rules_of(std::string_view type);

// The sequence itself, on the goal's trigger object.
class goal_handler : public pb::Behaviour {
public:
    static constexpr float keeper_speed = 2.0f;
    static constexpr double advert_delay = 2.9;
    static constexpr double completion_delay = 3.0;

    std::int32_t para_miktar = 0;
    pb::Text* skor_text = nullptr;
    pb::AudioSource* gol_sesi = nullptr;
    pb::GameObject* zaman = nullptr;
    pb::GameObject* nesne = nullptr;  // wired in the scenes, read by nothing
    pb::GameObject* tekrar_oyna_bt = nullptr;
    pb::Button* shoot = nullptr;
    std::int32_t levelnumber = 0;
    std::string leaderboardID = GameServiceIds::leaderboard_score_table;
    pb::Animator* goal = nullptr;

    void on_start() override;
    void on_trigger_enter(pb::GameObject& other) override;

    [[nodiscard]] const goal_rules& rules() const { return rules_; }
    // True from the goal on.
    [[nodiscard]] bool scored() const { return scored_; }
    // On a made course (the daily course, a code's) the sequence pays the daily reward in place of
    // the row's and leaves the league's progress, the leaderboard and the achievements alone.
    [[nodiscard]] bool on_made_course() const { return made_; }
    [[nodiscard]] const daily::course_run& made_run() const { return made_run_; }
    // The coins the completion paid: -1 before it.
    [[nodiscard]] std::int32_t paid() const { return paid_; }

protected:
    explicit goal_handler(const goal_rules& rules) : rules_(rules) {}

    // The amateur handlers' `kaleci` animator; null for the others.
    [[nodiscard]] virtual pb::Animator* keeper_animation() const = 0;
    // The last handler of each league reports its achievements here.
    virtual void unlock_achievement(int which) { (void)which; }
    // Progress 180 for the achievement when signed in; nothing otherwise.
    void report_achievement(const std::string& id) const;

    template <class T>
    static pb::TypeBuilder<T> register_as(pb::Registry& registry, const goal_rules& row);

private:
    void reklam();
    void bitti();
    void run(goal_step step);

    const goal_rules& rules_;
    std::shared_ptr<pb::Interstitial> gecis;
    bool scored_ = false;
    bool made_ = false;
    daily::course_run made_run_;
    std::int32_t paid_ = -1;
};

// `kaleci` is the goalkeeper's animator in the amateur handlers and a plain object elsewhere.
template <class Kaleci>
class goal_handler_with : public goal_handler {
public:
    Kaleci kaleci = nullptr;

protected:
    using goal_handler::goal_handler;

    [[nodiscard]] pb::Animator* keeper_animation() const final {
        if constexpr (std::is_same_v<Kaleci, pb::Animator*>) return kaleci;
        else return nullptr;
    }
};

using amateur_goal_handler = goal_handler_with<pb::Animator*>;
using league_goal_handler = goal_handler_with<pb::GameObject*>;

template <class T>
pb::TypeBuilder<T> goal_handler::register_as(pb::Registry& registry, const goal_rules& row) {
    auto type = registry.add<T>(std::string(row.type), [&row] { return std::make_unique<T>(row); });
    type.template field<pb::Text*>("skor_text", &T::skor_text)
        .template field<pb::GameObject*>("zaman", &T::zaman)
        .template field<pb::GameObject*>("nesne", &T::nesne)
        .template field<pb::GameObject*>("tekrar_oyna_bt", &T::tekrar_oyna_bt)
        .template field<pb::Button*>("shoot", &T::shoot)
        .template field<decltype(T::kaleci)>("kaleci", &T::kaleci)
        .template field<std::int32_t>("levelnumber", &T::levelnumber)
        .template field<std::string>("leaderboardID", &T::leaderboardID)
        .template field<pb::Animator*>("goal", &T::goal);
    return type;
}

}  // namespace pb_game
