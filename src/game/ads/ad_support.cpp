/*
 * Turns the world's advert service, which may be absent, into banners and interstitials that have
 * begun loading. Creation passes a missing service or a refused unit on as null, and the show and
 * destroy calls accept that null, so callers need no checks of their own.
 */
#include "game/ads/ad_support.h"

#include "game/saved/keys.h"

namespace pb_game {

// Only the key's presence counts: the 0 stored by removeads still means ad-free.
bool ad_free(pb::World& world) { return world.prefs().has_key(keys::ad_free); }

std::shared_ptr<pb::Banner> create_banner(pb::World& world, const std::string& unit, pb::BannerPosition position) {
    pb::AdService* ads = world.services().ads;
    if (!ads) return nullptr;
    auto banner = ads->create_banner(unit, pb::BannerSize::standard, position);
    if (!banner) return nullptr;
    banner->load(pb::AdRequestBuilder().build());
    banner->show();
    return banner;
}

std::shared_ptr<pb::Interstitial> create_interstitial(pb::World& world, const std::string& unit) {
    pb::AdService* ads = world.services().ads;
    if (!ads) return nullptr;
    auto ad = ads->create_interstitial(unit);
    if (ad) ad->load(pb::AdRequestBuilder().build());
    return ad;
}

void show_interstitial(const std::shared_ptr<pb::Interstitial>& ad) {
    if (ad) ad->show();
}

void destroy_banner(const std::shared_ptr<pb::Banner>& holder) {
    if (holder) holder->destroy();
}

}  // namespace pb_game
