/*
 * Writes a sentence about the ball on show, worked out afresh each frame from the shop's current
 * position and the stored coins. The shop is looked up once at the start; without it or the label,
 * nothing is written.
 */
#include "game/shop/price_words.h"

#include <string>

#include "game/saved/keys.h"
#include "game/shop/shop.h"
#include "platform/text.h"
#include "platform/world.h"

void fiyat_yazisi::on_start() { shop_ = dukkan ? dukkan->behaviour<shop_sistem>() : nullptr; }

void fiyat_yazisi::on_update() {
    if (!yazi || !shop_) return;
    if (shop_->top_index < 0 || static_cast<std::size_t>(shop_->top_index) >= shop_->toplar.size()) {
        yazi->text.clear();
        return;
    }
    const top_blueprint& top = shop_->toplar[static_cast<std::size_t>(shop_->top_index)];
    if (top.isunclocked) {
        yazi->text.clear();
        return;
    }
    const std::int32_t coins = world().prefs().get_int(pb_game::keys::coins, 0);
    const std::string price = std::to_string(top.price);
    // With a price of 80 and 50 coins, the second text gets 80 and 30. The subtraction is done in
    // 64 bits so that it can't overflow.
    yazi->text = coins >= top.price
                     ? pb::player_text_with("Bu top {0} jeton. Sende {1} var.", {price, std::to_string(coins)})
                     : pb::player_text_with("Bu top {0} jeton. {1} jeton daha gerek.",
                                            {price, std::to_string(static_cast<std::int64_t>(top.price) - coins)});
}

void fiyat_yazisi::register_type(pb::Registry& registry) {
    registry.add<fiyat_yazisi>("fiyat_yazisi")
        .field<pb::GameObject*>("dukkan", &fiyat_yazisi::dukkan)
        .field<pb::Text*>("yazi", &fiyat_yazisi::yazi);
}
