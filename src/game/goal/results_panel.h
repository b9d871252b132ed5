// The results panel of a level: after a goal it comes up with the completion (time frozen, the
// replay button shown), in the same frame, and tells the level's name, the time taken, the health
// left, the coins the level paid and one to three stars; it keeps the level's records and offers
// the next level, the best run to watch and, after a new best, a race against it.
//
// Stars: one for the goal; two within `yildiz2_sure` seconds; three within `yildiz3_sure` seconds
// with at least `yildiz3_can` health left. The thresholds are set per level in its scene (the rule
// that sets them is in docs/levels.md); 0 leaves the star out of reach.
//
// The component sits on an object that is always active and watches the level's goal handler: the
// goal fixes the figures, and its own delayed call, due with the handler's completion and scheduled
// after it, shows the panel and writes the records right after the completion has run. So a run
// left between the goal and the completion sets no record, as it earns no reward; and the records
// of a league's last level are written before its ceremony opens.
#pragma once

#include <cstdint>
#include <string>

#include "game/saved/records.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace pb_game {
class goal_handler;
class can_sistemi;
}  // namespace pb_game
class zamanlayici;

namespace pb_game {

// What a run reached, for the runner's summary and tests.
struct level_result {
    bool scored = false, shown = false, assisted = false;
    run_figures figures;
    std::int32_t coins = 0;
    improvements better;
    level_record before;  // the records as they stood at the goal
    // On a made course: where its records are kept ("daily_20261226", "course_1234"), and whether
    // it is the day's course.
    std::string made_place;
    bool made_daily = false;
};

struct shown_results {
    int scene = -1;
    level_result shown;
};

}  // namespace pb_game

class sonuc_paneli : public pb::Behaviour {
public:
    pb::GameObject* gol = nullptr;     // the goal's trigger, with the level's goal handler
    pb::GameObject* sayac = nullptr;   // the countdown
    pb::GameObject* kosucu = nullptr;  // the runner, with its health bar
    pb::GameObject* panel = nullptr;   // shown with the completion
    pb::Text* bolum_adi = nullptr;
    pb::Text* yildizlar = nullptr;
    pb::Text* sure_satiri = nullptr;
    pb::Text* can_satiri = nullptr;
    pb::Text* para_satiri = nullptr;
    pb::Text* rekor_satiri = nullptr;
    pb::Text* destek_satiri = nullptr;
    pb::GameObject* sonraki_bt = nullptr;
    pb::GameObject* izle_bt = nullptr;
    pb::GameObject* yaris_bt = nullptr;
    float yildiz2_sure = 0;
    float yildiz3_sure = 0;
    float yildiz3_can = 0;
    std::string sure_yazi = pb::player_text("Süre: {0} sn");
    std::string can_yazi = pb::player_text("Kalan can: {0}");
    std::string para_yazi = pb::player_text("Kazanılan jeton: +{0}");
    std::string rekor_yazi = pb::player_text("En iyi süre: {0} sn");
    std::string yeni_rekor_yazi = pb::player_text("Yeni rekor!");
    std::string destek_yazi = pb::player_text("Yardımla oynandı: rekoru ayrı tutulur");

    void on_start() override;
    void on_update() override;

    // The buttons.
    void sonraki_bolum();
    void tekrar_dene();
    void en_iyiyi_izle();
    void rekorla_yaris();

    using result = pb_game::level_result;
    [[nodiscard]] const result& outcome() const { return result_; }
    // The last results shown, of whichever level: they outlive the scene, so the ceremony that a
    // league's last level opens (and the runner's summary) can still tell them. One per thread:
    // courses are made on other threads while the game plays.
    static inline thread_local pb_game::shown_results son;
    [[nodiscard]] int stars_for(double seconds, float health) const;

    static void register_type(pb::Registry& registry);

private:
    void tamamlandi();
    void show_best_run_buttons();

    const pb_game::goal_handler* handler_ = nullptr;
    const zamanlayici* countdown_ = nullptr;
    const pb_game::can_sistemi* health_ = nullptr;
    double started_at_ = 0;
    result result_;
};
