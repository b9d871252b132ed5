/*
 * Turns hazard contacts into lost health, and an empty bar into a stopped run that coins can
 * resume. In can_sistemi a contact schedules carpma, which lowers the health and, at 0 or below,
 * schedules can_bitme to show the panel and stop time; devam reverses that stop. reklam_can takes
 * its health off directly and leads to an interstitial instead.
 */
#include "game/failure/health_bar.h"

#include <algorithm>

#include "game/ads/ad_support.h"
#include "game/failure/run_end.h"
#include "game/run/assist.h"
#include "game/saved/coins.h"
#include "game/saved/keys.h"
#include "game/settings.h"
#include "platform/world.h"

namespace pb_game {

namespace {

constexpr double hit_delay = 0.3;
constexpr double empty_bar_delay = 0.7;

void show(pb::GameObject* o, bool on) {
    if (o) o->set_active(on);
}

}  // namespace

void show_health(pb::Image* bar, float health, float full) {
    if (!bar) return;
    // A full health of 0 gives an empty bar instead of a division by zero.
    const float ratio = full != 0 ? health / full : 0.0f;
    bar->fill_amount = std::clamp(ratio, 0.0f, 1.0f);
}

void can_sistemi::on_start() {
    para_miktar = world().prefs().get_int(keys::coins);
    if (skor_text) skor_text->text = std::to_string(para_miktar);
    if (devam_et) devam_et->interactable = false;
}

void can_sistemi::on_update() {
    if (devam_et) devam_et->interactable = para_miktar > devam_esigi && suanki_can <= 0;
}

void can_sistemi::on_collision_begin(pb::GameObject& other) {
    if (other.tag() != "engel") return;
    invoke(&can_sistemi::carpma, hit_delay);
    // Scheduled after the hit, or it would remove this contact's own. Contacts at 0, 0.2 and 0.4 s
    // cost one hit: the cancel due at 0.3 removes the hit due at 0.5, and the cancel due at 0.5
    // removes the one due at 0.7.
    invoke(&can_sistemi::carpmaiptal, hit_delay);
}

void can_sistemi::carpma() {
    // Health may pass below 0 here, as only the bar's fill is clamped.
    suanki_can -= destek::acik() ? hasar_ * destek::hasar_payi : hasar_;
    ++carpmalar_;
    if (düdük) düdük->play_one_shot(temas);
    show_health(can_bari, suanki_can, can);
    // Every hit at or below 0 schedules its own end; the first one stops time.
    if (suanki_can <= 0) invoke(&can_sistemi::can_bitme, empty_bar_delay);
}

void can_sistemi::carpmaiptal() { cancel_invoke(&can_sistemi::carpma); }

void can_sistemi::can_bitme() {
    if (düdük) düdük->play();
    show(play, false);
    show(pause, false);
    // The reason goes in before the panel is shown, because tell_run_end leaves an active panel
    // alone.
    tell_run_end(yanma, run_end::out_of_health, {std::to_string(carpmalar_)});
    show(yanma, true);
    world().set_time_scale(0);
}

void can_sistemi::devam() {
    // The stops still pending from the hits that emptied the bar would freeze the bought run again.
    cancel_invoke(&can_sistemi::can_bitme);
    show(yanma, false);
    world().set_time_scale(1);
    // Health above 0 makes the next on_update disable the continue button again.
    suanki_can = devam_can_;
    show_health(can_bari, suanki_can, can);
    para_miktar = change_coins(world().prefs(), -devam_ucreti);
    if (skor_text) skor_text->text = std::to_string(para_miktar);
    show(play, true);
    show(pause, true);
}

}  // namespace pb_game

void reklam_can::on_start() { gecis = pb_game::create_interstitial(world(), pb_settings::test_interstitial_unit); }

void reklam_can::on_collision_begin(pb::GameObject& other) {
    if (other.tag() != "engel") return;
    suanki_can -= hasar;
    pb_game::show_health(can_bari, suanki_can, can);
    if (suanki_can <= 0) invoke(&reklam_can::reklam, 0.49);
}

void reklam_can::reklam() { pb_game::show_interstitial(gecis); }

void reklam_can::register_type(pb::Registry& registry) {
    registry.add<reklam_can>("reklam_can")
        .field("can", &reklam_can::can)
        .field("suanki_can", &reklam_can::suanki_can)
        .field("can_bari", &reklam_can::can_bari);
}
