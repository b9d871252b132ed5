// The advert rules every component shares: the ad-free flag, banner creation, the interstitial life
// cycle's first step, and destroying a banner holder.
#pragma once

#include <memory>
#include <string>

#include "platform/services.h"
#include "platform/world.h"

namespace pb_game {

// The ad-free flag: the presence of the key "ads", tested at the moment it matters, never cached.
[[nodiscard]] bool ad_free(pb::World& world);

// Creates a standard banner for the unit at the position, loads it with a request without extras
// and shows it at once, without waiting for the load. Null when no advert service is present.
[[nodiscard]] std::shared_ptr<pb::Banner> create_banner(pb::World& world, const std::string& unit,
                                                        pb::BannerPosition position);

// Creates an interstitial for the unit and starts loading it with a request without extras.
// Null when no advert service is present.
[[nodiscard]] std::shared_ptr<pb::Interstitial> create_interstitial(pb::World& world, const std::string& unit);

// Shows the interstitial if there is one; the service decides what an unloaded one does.
void show_interstitial(const std::shared_ptr<pb::Interstitial>& ad);

// If the holder holds a banner, asks the service to destroy it. The holder keeps its reference; a
// second destroy is harmless.
void destroy_banner(const std::shared_ptr<pb::Banner>& holder);

}  // namespace pb_game
