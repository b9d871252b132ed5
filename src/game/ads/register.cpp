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

void reset_ads_statics() {
    reklam::banner1.reset();
    reklam_oyoun::banner_oyun.reset();
    reklam_amatör::banner_amatör.reset();
    reklam_levels::banner_levels.reset();
}

}  // namespace pb_game
