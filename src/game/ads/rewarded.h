// The rewarded advert: watching one to the end pays 15 coins; each close requests a fresh one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/registry.h"
#include "platform/services.h"

class reklam_kontrol : public pb::Behaviour {
public:
    pb::Text* skor_text = nullptr;
    pb::Button* watchAd = nullptr;

    void on_start() override;
    // The watch button: shows a loaded advert and switches itself off for the rest of the screen.
    void ShowRewardedAd();

    // Handlers of the advert's events; `sender` is the advert that reports.
    void HandleRewardAdLoaded(const pb::RewardedAd* sender);
    void HandleRewardAdFailedToLoad(const pb::RewardedAd* sender, const pb::AdError& error);
    void HandleRewardAdOpening(const pb::RewardedAd* sender);
    void HandleRewardAdFailedToShow(const pb::RewardedAd* sender, const pb::AdError& error);
    void HandleUserEarnedReward(const pb::RewardedAd* sender, const pb::Reward& reward);
    void HandleRewardAdClosed(const pb::RewardedAd* sender);

    static void register_type(pb::Registry& registry);

private:
    void RequestRewardedAd();
    void show_balance();

    std::int32_t para_miktar = 0;
    std::shared_ptr<pb::RewardedAd> rewardAd;
    std::string rewardId;
    // Handlers hold only a weak view of this, so an advert outliving the screen reaches no one.
    std::shared_ptr<reklam_kontrol*> self_ = std::make_shared<reklam_kontrol*>(this);
};
