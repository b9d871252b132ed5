#include "game/ads/banners.h"

#include <vector>

#include "game/ads/ad_support.h"
#include "game/saved/keys.h"
#include "game/settings.h"

namespace {

struct Superseded {
    pb::BannerPosition position;
    std::shared_ptr<pb::Banner> banner;
};

// Banners pushed out of their holder by a newer one. The game never destroys them, and the service
// would take a released banner off the screen, so they stay up. One per place is kept: the banners
// at a place are alike and cover each other, so an older one adds nothing to the screen, while
// keeping every one would grow without end over a long session (one per menu visited).
std::vector<Superseded>& superseded() {
    thread_local std::vector<Superseded> banners;
    return banners;
}

void create_into(std::shared_ptr<pb::Banner>& holder, pb::World& world, pb::BannerPosition position) {
    if (pb_game::ad_free(world)) return;
    auto banner = pb_game::create_banner(world, pb_settings::banner_unit, position);
    if (!banner) return;
    if (holder) {
        auto& kept = superseded();
        std::erase_if(kept, [position](const Superseded& s) { return s.position == position; });
        kept.push_back({position, std::move(holder)});
    }
    holder = std::move(banner);
}

}  // namespace

namespace pb_game {

void destroy_game_banner() { destroy_banner(reklam_oyoun::banner_oyun); }

void reset_banner_holders() {
    reklam::banner1.reset();
    reklam_oyoun::banner_oyun.reset();
    reklam_amatör::banner_amatör.reset();
    reklam_levels::banner_levels.reset();
    superseded().clear();
}

}  // namespace pb_game

void reklam::on_start() { create_into(banner1, world(), pb::BannerPosition::top_left); }

void reklam::register_type(pb::Registry& registry) { registry.add<reklam>("reklam"); }

void reklam_oyoun::on_start() { create_into(banner_oyun, world(), pb::BannerPosition::top_left); }

void reklam_oyoun::register_type(pb::Registry& registry) { registry.add<reklam_oyoun>("reklam_oyoun"); }

// Uses the menu banners' unit and honours the ad-free flag like its sister components.
void reklam_amatör::on_start() { create_into(banner_amatör, world(), pb::BannerPosition::bottom); }

void reklam_amatör::register_type(pb::Registry& registry) { registry.add<reklam_amatör>("reklam_amatör"); }

void reklam_levels::on_start() { pb_game::destroy_game_banner(); }

void reklam_levels::register_type(pb::Registry& registry) { registry.add<reklam_levels>("reklam_levels"); }

void levelreklamdestroyed::on_start() { pb_game::destroy_banner(reklam::banner1); }

void levelreklamdestroyed::register_type(pb::Registry& registry) {
    registry.add<levelreklamdestroyed>("levelreklamdestroyed");
}

void reklam_engel::on_start() { pb_game::destroy_banner(reklam::banner1); }

void reklam_engel::register_type(pb::Registry& registry) { registry.add<reklam_engel>("reklam_engel"); }

// ---- rekla_kaldirma --------------------------------------------------------------------------------

void rekla_kaldirma::on_start() {
    if (!remove_ads) return;
    remove_ads->set_active(false);
    if (!pb_game::ad_free(world())) remove_ads->set_active(true);
}

// Takes effect for banners and level-end adverts decided from now on; what is on screen stays.
void rekla_kaldirma::removeads() {
    if (!pb_game::ad_free(world())) world().prefs().set_int(pb_game::keys::ad_free, 0);
}

void rekla_kaldirma::register_type(pb::Registry& registry) {
    registry.add<rekla_kaldirma>("rekla_kaldirma")
        .field("remove_ads", &rekla_kaldirma::remove_ads)
        .action("removeads", &rekla_kaldirma::removeads);
}

// ---- reklam_gecis ----------------------------------------------------------------------------------

void reklam_gecis::on_start() { gecis = pb_game::create_interstitial(world(), pb_settings::interstitial_unit_b); }

void reklam_gecis::on_collision_begin(pb::GameObject& other) {
    if (other.tag() == "Player") invoke(&reklam_gecis::reklam, 1.4);
}

void reklam_gecis::reklam() { pb_game::show_interstitial(gecis); }

void reklam_gecis::register_type(pb::Registry& registry) { registry.add<reklam_gecis>("reklam_gecis"); }

void reklam_gecis2::register_type(pb::Registry& registry) { registry.add<reklam_gecis2>("reklam_gecis2"); }
