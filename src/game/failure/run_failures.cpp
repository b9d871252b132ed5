/*
 * Ends a run on a fall, on a countdown reaching 0 or on a saved shot. The three behaviours finish
 * alike: they stop time, tell the panel the reason and then show it. The fall and the save get
 * there through delayed calls started by the player's contact, while the countdown checks itself
 * on every update.
 */
#include "game/failure/run_failures.h"

#include <cmath>
#include <string>

#include "game/ads/ad_support.h"
#include "game/ads/banners.h"
#include "game/failure/run_end.h"
#include "game/settings.h"
#include "platform/world.h"

namespace {

void show(pb::GameObject* o, bool on) {
    if (o) o->set_active(on);
}

void enable(pb::AudioSource* source, bool on) {
    if (source) source->set_enabled(on);
}

}  // namespace

namespace pb_game {

std::string whole_seconds(float seconds) {
    // Halves round away from zero, so 9.5 reads 10, while 0.4 and a slightly negative -0.3 both
    // read 0.
    const long rounded = std::lround(seconds);
    return std::to_string(rounded == 0 ? 0L : rounded);
}

}  // namespace pb_game

// ---- bitme ----------------------------------------------------------------------------------------

void bitme::on_start() {
    show(antrenman_basarisiz, false);
    gecis = pb_game::create_interstitial(world(), pb_settings::interstitial_unit_c);
}

void bitme::on_collision_begin(pb::GameObject& other) {
    if (other.tag() != "Player") return;
    // The ad-free flag is read at the contact, not when the ad is due. The ad comes 0.1 s before
    // yanma because yanma stops time.
    if (!pb_game::ad_free(world())) invoke(&bitme::reklam, 1.4);
    invoke(&bitme::yanma, 1.5);
    show(play, false);
    show(pause, false);
}

void bitme::reklam() { pb_game::show_interstitial(gecis); }

void bitme::yanma() {
    world().set_time_scale(0);
    // Told before the panel is shown, as an active panel would keep its old text.
    pb_game::tell_run_end(antrenman_basarisiz, pb_game::run_end::fell);
    show(antrenman_basarisiz, true);
    if (düdük) düdük->play();
}

void bitme::register_type(pb::Registry& registry) {
    registry.add<bitme>("bitme")
        .field("düdük", &bitme::düdük)
        .field("antrenman_basarisiz", &bitme::antrenman_basarisiz)
        .field("pause", &bitme::pause)
        .field("play", &bitme::play);
}

// ---- zamanlayici ----------------------------------------------------------------------------------

void zamanlayici::on_start() {
    // The count starts from verilen, whatever zaman held before.
    zaman = verilen;
    enable(zaman_bitis, false);
}

void zamanlayici::on_update() {
    zaman -= world().frame_time();
    if (timer) timer->text = pb_game::whole_seconds(zaman);
    // Enabling an enabled source changes nothing, so the warning starts once and never stops.
    if (zaman <= uyari_suresi) enable(zaman_azaldi, true);
    // The last frame usually oversteps 0, for example from 0.01 to -0.01, so the test cannot be
    // for equality.
    if (zaman <= 0) {
        world().set_time_scale(0);
        enable(zaman_bitis, true);
        pb_game::tell_run_end(antrenman_basarisiz, pb_game::run_end::timed_out);
        show(antrenman_basarisiz, true);
        // With a positive verilen this lifts the count above 0 again, so the next update does not
        // repeat the end.
        zaman = verilen;
    }
}

void zamanlayici::register_type(pb::Registry& registry) {
    registry.add<zamanlayici>("zamanlayici")
        .field("verilen", &zamanlayici::verilen)
        .field("timer", &zamanlayici::timer)
        .field("zaman_bitis", &zamanlayici::zaman_bitis)
        .field("zaman_azaldi", &zamanlayici::zaman_azaldi)
        .field("antrenman_basarisiz", &zamanlayici::antrenman_basarisiz);
}

// ---- kalec ----------------------------------------------------------------------------------------

void kalec::on_start() {
    gecis = pb_game::create_interstitial(world(), pb_settings::interstitial_unit_b);
    kacırma = object().audio();
    if (carpı) carpı->set_enabled(false);
}

void kalec::on_collision_begin(pb::GameObject& other) {
    if (other.tag() != "Player") return;
    // Disabled at the contact, so that no further shot can be taken with the button during the
    // second before the panel.
    if (sut) sut->interactable = false;
    // The method is named invoke too, so the delayed call is reached through the base class.
    pb::Behaviour::invoke(&kalec::invoke, 1.0);
    pb::Behaviour::invoke(&kalec::durdurma, 1.1);
    if (kacırma) kacırma->play();
    if (carpı) carpı->set_enabled(true);
}

void kalec::invoke() {
    if (carpı) carpı->set_enabled(false);
    world().set_time_scale(0);
    pb_game::tell_run_end(antrenman_basarisiz, pb_game::run_end::saved);
    show(antrenman_basarisiz, true);
    show(düdük, false);
    // The banner is taken down before the interstitial is asked for.
    pb_game::destroy_game_banner();
    pb_game::show_interstitial(gecis);
}

void kalec::durdurma() { world().set_time_scale(0); }

// kacırma is not a scene field, since on_start takes it from the goalkeeper's own object.
void kalec::register_type(pb::Registry& registry) {
    registry.add<kalec>("kalec")
        .field("carpı", &kalec::carpı)
        .field("düdük", &kalec::düdük)
        .field("antrenman_basarisiz", &kalec::antrenman_basarisiz)
        .field("sut", &kalec::sut);
}
