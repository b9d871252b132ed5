/*
 * Watches the goal handler, takes the run's figures at the goal and shows them on the results
 * panel once the completion has run. `on_start` finds the handler, countdown and health;
 * `on_update` catches the goal once, fills `result_` and schedules `tamamlandi`. That step
 * compares the run with the stored record, saves it, writes the labels and copies the outcome to
 * the static `son`. The button actions then work from the scene index and `result_`. Assisted and
 * unassisted runs use separate records and best runs throughout.
 */
#include "game/goal/results_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/daily/course_code.h"
#include "game/daily/daily_course.h"
#include "game/failure/health_bar.h"
#include "game/failure/run_failures.h"
#include "game/goal/goal_sequence.h"
#include "game/goal/level_catalogue.h"
#include "game/progress/menus.h"
#include "game/progress/select_screens.h"
#include "game/run/assist.h"
#include "platform/text.h"
#include "platform/world.h"

namespace {

void show(pb::GameObject* o, bool on) {
    // Acts only on a change, since the best-run buttons are refreshed on every update while the
    // panel is up.
    if (o && o->active_self() != on) o->set_active(on);
}

// A label's text: a template of the scene's with its values, as platform/text.h packs them.
void put(pb::Text* label, const std::string& text, std::initializer_list<std::string_view> values = {}) {
    // Without values the text is used as it stands and is not packed as a template.
    if (label) label->text = values.size() ? pb::player_text_with(text, values) : text;
}

// Shows one decimal only when it matters: 87.5 stays "87.5", while 99.97 lies within 0.05 of 100
// and prints "100", not "100.0". Negative health shows as 0.
std::string health_text(float health) {
    const float h = std::max(0.0f, health);
    char buf[32];
    // 87.5 after a professional hit; whole numbers otherwise.
    if (std::fabs(h - std::round(h)) < 0.05f) std::snprintf(buf, sizeof buf, "%d", static_cast<int>(std::lround(h)));
    else std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(h));
    return buf;
}

}  // namespace

// Finishing earns the first star, and a time limit of 0 switches its star off. With limits of 30
// and 20 seconds, a run of 25 earns two stars; one of 18 earns three, or two if health is under
// yildiz3_can. The small margins keep rounding from costing a run that lands exactly on a limit.
int sonuc_paneli::stars_for(double seconds, float health) const {
    int stars = 1;
    if (yildiz2_sure > 0 && seconds <= yildiz2_sure + 1e-6) ++stars;
    if (yildiz3_sure > 0 && seconds <= yildiz3_sure + 1e-6 && health >= yildiz3_can - 1e-4f) ++stars;
    return stars;
}

void sonuc_paneli::on_start() {
    if (gol) handler_ = gol->behaviour<pb_game::goal_handler>();
    if (sayac) countdown_ = sayac->behaviour<zamanlayici>();
    if (kosucu) health_ = kosucu->behaviour<pb_game::can_sistemi>();
    // Used for the run's time only when there is no countdown.
    started_at_ = world().game_time();
    show(panel, false);
    // A made course whose scene sets neither limit gets its limits from the countdown's full time.
    // This has to happen before the goal, when stars_for reads them.
    if (world().scene_index() == pb::made_course_scene && yildiz2_sure == 0 && yildiz3_sure == 0 && countdown_) {
        const auto t = pb_game::daily::thresholds_from_countdown(countdown_->verilen);
        yildiz2_sure = t.two;
        yildiz3_sure = t.three;
        yildiz3_can = t.three_health;
    }
    if (const pb_game::level_entry* level = pb_game::level_at(world().scene_index())) put(bolum_adi, level->name);
    else if (world().scene_index() == pb::made_course_scene) put(bolum_adi, pb_game::daily::course_name(pb_game::daily::current_run(world())));
}

void sonuc_paneli::on_update() {
    // `scored` in the result works as a latch: the handler's flag stays true after the goal, and
    // without the latch each update would take new figures and schedule another completion.
    if (!result_.scored && handler_ && handler_->scored()) {
        result_.scored = true;
        // Fixed at the goal, so the records, the best run and the labels agree on the kind of run
        // even if the setting changes later.
        result_.assisted = destek::acik();
        // The countdown stands still from the goal on: what it counted is the run's time.
        result_.figures.seconds = countdown_ ? countdown_->verilen - countdown_->zaman : world().game_time() - started_at_;
        result_.figures.health = health_ ? health_->suanki_can : 100.0f;
        result_.figures.stars = stars_for(result_.figures.seconds, result_.figures.health);
        // On a made course this is the amount due before the completion pays it; `tamamlandi`
        // replaces it with what was actually paid.
        result_.coins = handler_->on_made_course() ? pb_game::daily::reward_due(world().prefs(), handler_->made_run())
                                                   : handler_->rules().reward;
        // Due with the completion and scheduled after it, so it runs right after it in the same frame.
        invoke(&sonuc_paneli::tamamlandi, pb_game::goal_handler::completion_delay);
    }
    // Asked again on each update, so the watch button can appear after the panel has opened.
    if (result_.shown) show_best_run_buttons();
}

void sonuc_paneli::tamamlandi() {
    result_.shown = true;
    const int scene = world().scene_index();
    const pb_game::level_entry* level = pb_game::level_at(scene);
    const bool made = handler_ && handler_->on_made_course();
    if (level) {
        // Read before note_run stores this run, otherwise `before` could already hold the new
        // record.
        result_.before = pb_game::records::read(world().prefs(), scene, result_.assisted);
        result_.better = pb_game::records::note_run(world().prefs(), scene, result_.assisted, result_.figures);
        // The recording is replaced only by a faster run; a gain in stars alone leaves the kept
        // one.
        if (result_.better.time) world().best_runs().keep_current(scene, result_.assisted);
    } else if (made) {
        // A made course is not in the catalogue, so its record is filed under a text key from its
        // run, not under the scene index.
        const std::string place = pb_game::daily::record_place(handler_->made_run());
        result_.made_place = place;
        result_.made_daily = handler_->made_run().daily;
        result_.before = pb_game::records::read(world().prefs(), place, result_.assisted);
        result_.better = pb_game::records::note_run(world().prefs(), place, result_.assisted, result_.figures);
        // The host keeps a made course's best run by the course's seed.
        if (result_.better.time) world().best_runs().keep_current(scene, result_.assisted);
        // The handler reports -1 until it has paid, and then the estimate from the goal stands.
        if (handler_->paid() >= 0) result_.coins = handler_->paid();
    }
    put(yildizlar, pb_game::stars_text(result_.figures.stars));
    put(sure_satiri, sure_yazi, {pb_game::seconds_text(result_.figures.seconds)});
    put(can_satiri, can_yazi, {health_text(result_.figures.health)});
    // On a made course a payment of 0 is replaced by a text from the course instead of a bare
    // zero.
    if (made && result_.coins == 0) put(para_satiri, pb_game::daily::no_reward_text(handler_->made_run()));
    else put(para_satiri, para_yazi, {std::to_string(result_.coins)});
    if (made) {
        // Time and stars are merged separately, because a faster run can earn fewer stars by
        // losing health. A record of 24 s with three stars and a new run of 22 s with two show as
        // 22 s and three stars. With no earlier record, this run's time is used.
        pb_game::level_record best = result_.before;
        if (result_.better.time || !best.any) best.seconds = result_.figures.seconds;
        best.stars = std::max(best.stars, result_.figures.stars);
        put(rekor_satiri, pb_game::daily::best_text(handler_->made_run(), best, result_.better.time));
    } else if (result_.better.time) put(rekor_satiri, yeni_rekor_yazi);
    else put(rekor_satiri, rekor_yazi, {pb_game::seconds_text(result_.before.seconds)});
    // Written for unassisted runs too, as an empty text, so the scene's placeholder does not stay
    // visible.
    put(destek_satiri, result_.assisted ? destek_yazi : std::string());
    // Next needs a catalogue entry to know where to lead, so a made course does not offer it.
    show(sonraki_bt, level != nullptr);
    show(panel, true);
    show_best_run_buttons();
    // Copied last, when the result is complete. Being static, it outlives this panel until it is
    // overwritten or reset_goal_statics clears it.
    son = {scene, result_};
}

void sonuc_paneli::show_best_run_buttons() {
    // A best run once kept stays kept: asked no more once it is there.
    if (!(izle_bt && izle_bt->active_self()))
        show(izle_bt, world().best_runs().has(world().scene_index(), result_.assisted));
    // Needs both a new best time in this run and the ghost setting, which is read afresh so that a
    // change shows at once.
    show(yaris_bt, result_.better.time && world().settings().values().ghost);
}

void sonuc_paneli::sonraki_bolum() {
    if (const pb_game::level_entry* level = pb_game::level_at(world().scene_index()))
        pb_game::enter_level(world(), level->next_scene, pb_game::find_music(world()));
}

// A made course restarts through its own module; a level is entered again by its scene index.
void sonuc_paneli::tekrar_dene() {
    if (world().scene_index() == pb::made_course_scene) pb_game::daily::play_again(world());
    else pb_game::enter_level(world(), world().scene_index(), pb_game::find_music(world()));
}

// Passes the run's assist state, so an assisted run plays back the assisted best and not the other
// one.
void sonuc_paneli::en_iyiyi_izle() { world().best_runs().watch(world().scene_index(), result_.assisted); }

// Restarts exactly as tekrar_dene does; no choice of recording is passed on from here.
void sonuc_paneli::rekorla_yaris() { tekrar_dene(); }

void sonuc_paneli::register_type(pb::Registry& registry) {
    using T = sonuc_paneli;
    // These names are how scene data reaches the members and how buttons reach the actions, so
    // renaming a string breaks that link even though the code still compiles.
    registry.add<T>("sonuc_paneli")
        .field("gol", &T::gol)
        .field("sayac", &T::sayac)
        .field("kosucu", &T::kosucu)
        .field("panel", &T::panel)
        .field("bolum_adi", &T::bolum_adi)
        .field("yildizlar", &T::yildizlar)
        .field("sure_satiri", &T::sure_satiri)
        .field("can_satiri", &T::can_satiri)
        .field("para_satiri", &T::para_satiri)
        .field("rekor_satiri", &T::rekor_satiri)
        .field("destek_satiri", &T::destek_satiri)
        .field("sonraki_bt", &T::sonraki_bt)
        .field("izle_bt", &T::izle_bt)
        .field("yaris_bt", &T::yaris_bt)
        .field("yildiz2_sure", &T::yildiz2_sure)
        .field("yildiz3_sure", &T::yildiz3_sure)
        .field("yildiz3_can", &T::yildiz3_can)
        .field("sure_yazi", &T::sure_yazi)
        .field("can_yazi", &T::can_yazi)
        .field("para_yazi", &T::para_yazi)
        .field("rekor_yazi", &T::rekor_yazi)
        .field("yeni_rekor_yazi", &T::yeni_rekor_yazi)
        .field("destek_yazi", &T::destek_yazi)
        .action("sonraki_bolum", &T::sonraki_bolum)
        .action("tekrar_dene", &T::tekrar_dene)
        .action("en_iyiyi_izle", &T::en_iyiyi_izle)
        .action("rekorla_yaris", &T::rekorla_yaris);
}
