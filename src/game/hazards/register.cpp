/*
 * Adds the behaviours of the hazards folder to the registry, each through its own register_type,
 * and sets the keepers' shared speed back to zero.
 */
#include "game/hazards/decorations.h"
#include "game/hazards/figures.h"
#include "game/hazards/kaleci.h"
#include "game/hazards/rotators.h"
#include "game/hazards/sliders.h"
#include "game/registers.h"

namespace pb_game {

void register_hazards(pb::Registry& registry) {
    // The first three share the base platform_kaydirma, which is not registered itself; only the
    // derived names are.
    platform1::register_type(registry);
    platform_2::register_type(registry);
    dönmeplatform::register_type(registry);
    oyuncu_1::register_type(registry);
    oyuncu_hareket_engel::register_type(registry);
    kaleci_2::register_type(registry);
    dönme_engel::register_type(registry);
    ip_hareket::register_type(registry);
    salincak::register_type(registry);
    küre::register_type(registry);
    hareket::register_type(registry);
    hareket2::register_type(registry);
    engel1::register_type(registry);
    adam_kosma::register_type(registry);
    büyükfinal::register_type(registry);
    ConstantRotation::register_type(registry);
    EffectManager::register_type(registry);
}

// The speed is thread-local, so this clears the calling thread's copy alone. The keepers of that
// thread then stand still until the speed is set again.
void reset_hazards_statics() { kaleci_2::kaleci_hiz = 0; }

}  // namespace pb_game
