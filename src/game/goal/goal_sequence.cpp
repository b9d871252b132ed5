#include "game/goal/goal_sequence.h"

#include "game/ads/ad_support.h"
#include "game/ads/banners.h"
#include "game/hazards/kaleci.h"
#include "game/online/games.h"
#include "game/run/assist.h"
#include "game/saved/coins.h"
#include "game/saved/keys.h"
#include "platform/log.h"
#include "platform/world.h"

namespace pb_game {

namespace {

constexpr double achievement_done = 180.0;
constexpr double young_star_share = 40.0;

// Made the first time a report needs it and reused after: the results are never looked at.
const pb::ResultCallback& ignore_result() {
    static const pb::ResultCallback callback = [](bool) {};
    return callback;
}

void show(pb::GameObject* o, bool on) {
    if (o) o->set_active(on);
}

void enable(pb::Animator* a, bool on) {
    if (a) a->set_enabled(on);
}

}  // namespace

namespace {

// What a made course leaves out of the row's steps: nothing of the league's progress moves.
bool kept_on_made_course(goal_step step) {
    switch (step) {
        case goal_step::set_flag:
        case goal_step::set_second_flag:
        case goal_step::report_score:
        case goal_step::load_next_scene:
        case goal_step::unlock_achievement:
        case goal_step::unlock_achievement2:
        case goal_step::young_star_progress:
        case goal_step::log_score_added: return false;
        default: return true;
    }
}

}  // namespace

void goal_handler::on_start() {
    made_ = world().scene_index() == pb::made_course_scene;
    if (made_) made_run_ = daily::current_run(world());
    para_miktar = world().prefs().get_int(keys::coins);
    if (skor_text) skor_text->text = std::to_string(para_miktar);
    gol_sesi = object().audio();
    if (rules_.keeper == keeper_stop::shared_speed) kaleci_2::kaleci_hiz = keeper_speed;
    enable(goal, false);
    show(tekrar_oyna_bt, false);
    // Loaded whether or not adverts are off; only the showing asks.
    if (rules_.ad_unit) gecis = create_interstitial(world(), rules_.ad_unit);
}

void goal_handler::on_trigger_enter(pb::GameObject& other) {
    if (other.tag() != "Player") return;
    // A ball that bounces out of the net and back in scores nothing more: one goal, one completion.
    if (scored_) return;
    scored_ = true;
    pb::PrefStore& prefs = world().prefs();
    if (!made_ && prefs.get_int(keys::level_done) < levelnumber) prefs.set_int(keys::level_done, levelnumber);
    show(zaman, false);
    if (shoot) shoot->interactable = false;
    if (rules_.keeper == keeper_stop::shared_speed) kaleci_2::kaleci_hiz = 0;
    else enable(keeper_animation(), false);
    enable(goal, true);
    if (gol_sesi) gol_sesi->play();
    if (rules_.ad_unit && !ad_free(world())) invoke(&goal_handler::reklam, advert_delay);
    invoke(&goal_handler::bitti, completion_delay);
}

void goal_handler::reklam() { show_interstitial(gecis); }

void goal_handler::bitti() {
    for (goal_step step : rules_.order) run(step);
}

void goal_handler::run(goal_step step) {
    if (made_ && !kept_on_made_course(step)) return;
    switch (step) {
        case goal_step::pay_reward:
            if (made_) {
                paid_ = daily::pay(world().prefs(), made_run_);
                para_miktar = world().prefs().get_int(keys::coins);
            } else {
                paid_ = rules_.reward;
                para_miktar = change_coins(world().prefs(), rules_.reward);
            }
            break;
        case goal_step::show_balance:
            if (skor_text) skor_text->text = std::to_string(para_miktar);
            break;
        case goal_step::freeze:
            world().set_time_scale(0);
            break;
        case goal_step::celebration_off:
            enable(goal, false);
            break;
        case goal_step::show_replay:
            show(tekrar_oyna_bt, true);
            break;
        case goal_step::set_flag:
            if (rules_.flag) *rules_.flag = true;
            break;
        case goal_step::set_second_flag:
            if (rules_.second_flag) *rules_.second_flag = true;
            break;
        case goal_step::destroy_banner:
            destroy_game_banner();
            break;
        case goal_step::report_score:
            // A run with the assist is not measured against the others.
            if (signed_in() && !destek::acik()) {
                oyun_servisi::platform->report_score(rules_.score, leaderboardID, ignore_result());
                pb::debug_log("skor=10");
            }
            break;
        case goal_step::load_next_scene:
            if (rules_.next_scene >= 0) world().load_scene(rules_.next_scene);
            break;
        case goal_step::unlock_achievement:
            unlock_achievement(1);
            break;
        case goal_step::unlock_achievement2:
            unlock_achievement(2);
            break;
        case goal_step::young_star_progress:
            // Made signed in or not, and also when no oyun_servisi has activated the client yet;
            // the service decides what a signed-out report is worth.
            if (pb::GamesClient* client = games_client(world()))
                client->report_progress(GameServiceIds::achievement_young_star, young_star_share, nullptr);
            break;
        case goal_step::log_score_added:
            pb::debug_log("scoreeklendi");
            break;
    }
}

void goal_handler::report_achievement(const std::string& id) const {
    if (signed_in()) oyun_servisi::platform->report_progress(id, achievement_done, ignore_result());
}

}  // namespace pb_game
