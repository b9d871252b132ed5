/*
 * Hands one registry to the advert components in turn, so that each adds itself under its own
 * name, and forwards the module's reset to the banner holders.
 */
#include "game/ads/banners.h"
#include "game/ads/rewarded.h"
#include "game/registers.h"

namespace pb_game {

void register_ads(pb::Registry& registry) {
    reklam::register_type(registry);
    reklam_oyoun::register_type(registry);
    reklam_amatör::register_type(registry);
    reklam_levels::register_type(registry);
    levelreklamdestroyed::register_type(registry);
    reklam_engel::register_type(registry);
    rekla_kaldirma::register_type(registry);
    reklam_gecis::register_type(registry);
    reklam_gecis2::register_type(registry);
    reklam_kontrol::register_type(registry);
}

// The holders are thread_local, so this empties those of the calling thread.
void reset_ads_statics() { reset_banner_holders(); }

}  // namespace pb_game
