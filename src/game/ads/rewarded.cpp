/*
 * Keeps a rewarded advert on order while its component lives. Starting requests one, the button
 * shows it once loaded, the earned event pays coins and redraws the balance, and the close event
 * requests the next. Events return through handlers that find the component by a weak pointer, so
 * the advert and the screen may end in either order.
 */
#include "game/ads/rewarded.h"

#include "game/saved/coins.h"
#include "game/saved/keys.h"
#include "game/settings.h"
#include "platform/log.h"
#include "platform/world.h"

namespace {

constexpr std::int32_t reward_coins = 15;

}  // namespace

void reklam_kontrol::on_start() {
    para_miktar = world().prefs().get_int(pb_game::keys::coins);
    show_balance();
    RequestRewardedAd();
}

void reklam_kontrol::show_balance() {
    if (skor_text) skor_text->text = std::to_string(para_miktar);
}

void reklam_kontrol::RequestRewardedAd() {
    rewardId = pb_settings::rewarded_unit;
    pb::AdService* ads = world().services().ads;
    if (!ads) return;
    auto ad = ads->create_rewarded(rewardId);
    if (!ad) return;
    rewardAd = ad;

    // self_ dies with the component, after which lock() gives null and the event is dropped.
    const std::weak_ptr<reklam_kontrol*> weak = self_;
    // Raw on purpose: a shared pointer captured in handlers the advert itself holds would keep it
    // alive in a cycle.
    const pb::RewardedAd* sender = ad.get();
    // Each handler reaches this component only while it lives.
    auto to_self = [weak](auto&& call) {
        return [weak, call](auto&&... args) {
            // The lock yields a cell holding the component's address, so the first star reads the
            // address and the second reaches the component.
            if (auto self = weak.lock()) call(**self, args...);
        };
    };
    pb::RewardedAd::Handlers handlers;
    handlers.loaded = to_self([sender](reklam_kontrol& s) { s.HandleRewardAdLoaded(sender); });
    handlers.failed_to_load = to_self([sender](reklam_kontrol& s, const pb::AdError& e) {
        s.HandleRewardAdFailedToLoad(sender, e);
    });
    handlers.opening = to_self([sender](reklam_kontrol& s) { s.HandleRewardAdOpening(sender); });
    handlers.failed_to_show = to_self([sender](reklam_kontrol& s, const pb::AdError& e) {
        s.HandleRewardAdFailedToShow(sender, e);
    });
    handlers.earned = to_self([sender](reklam_kontrol& s, const pb::Reward& r) { s.HandleUserEarnedReward(sender, r); });
    handlers.closed = to_self([sender](reklam_kontrol& s) { s.HandleRewardAdClosed(sender); });
    // Set before load, so that a result reported at once still finds its handlers.
    ad->set_handlers(std::move(handlers));

    pb::AdRequestBuilder request;
    // Nothing in the game grants consent, so in practice every request asks for non-personalised adverts.
    if (!world().prefs().has_key(pb_game::keys::consent)) request.add_extra("npa", "1");
    ad->load(request.build());
}

void reklam_kontrol::ShowRewardedAd() {
    // A press before the load is done changes nothing and leaves the button usable.
    if (!rewardAd || !rewardAd->is_loaded()) return;
    rewardAd->show();
    if (watchAd) watchAd->interactable = false;
}

void reklam_kontrol::HandleRewardAdLoaded(const pb::RewardedAd*) {}

void reklam_kontrol::HandleRewardAdFailedToLoad(const pb::RewardedAd*, const pb::AdError& error) {
    pb::debug_log("Ad failed to load" + error.message);
}

void reklam_kontrol::HandleRewardAdOpening(const pb::RewardedAd*) {}

void reklam_kontrol::HandleRewardAdFailedToShow(const pb::RewardedAd*, const pb::AdError&) {}

// The fixed 15 is paid whatever amount the advert names.
void reklam_kontrol::HandleUserEarnedReward(const pb::RewardedAd*, const pb::Reward&) {
    // Takes the figure change_coins returns instead of adding to the copy read at start, which may
    // be out of date by now.
    para_miktar = pb_game::change_coins(world().prefs(), reward_coins);
    show_balance();
}

void reklam_kontrol::HandleRewardAdClosed(const pb::RewardedAd*) { RequestRewardedAd(); }

void reklam_kontrol::register_type(pb::Registry& registry) {
    registry.add<reklam_kontrol>("reklam_kontrol")
        .field("skor_text", &reklam_kontrol::skor_text)
        .field("watchAd", &reklam_kontrol::watchAd)
        .action("ShowRewardedAd", &reklam_kontrol::ShowRewardedAd);
}
