/*
 * Puts the five shop behaviours into the registry; reset_shop_statics does nothing, as these
 * classes keep no static state.
 */
#include "game/registers.h"
#include "game/shop/price_words.h"
#include "game/shop/shop.h"

namespace pb_game {

void register_shop(pb::Registry& registry) {
    shop_sistem::register_type(registry);
    top_secimi::register_type(registry);
    paratopscript::register_type(registry);
    parasatinalma::register_type(registry);
    fiyat_yazisi::register_type(registry);
}

void reset_shop_statics() {}

}  // namespace pb_game
