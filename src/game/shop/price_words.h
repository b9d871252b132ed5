// The price of the ball on show in words a player reads at once, beside the buy button's own
// "Buy-80": what the ball costs, and what the player has or still needs. Nothing while the ball
// on show is already the player's.
#pragma once

#include <cstdint>

#include "platform/registry.h"

class shop_sistem;

class fiyat_yazisi : public pb::Behaviour {
public:
    pb::GameObject* dukkan = nullptr;  // the object whose shop_sistem pages the balls
    pb::Text* yazi = nullptr;

    void on_start() override;
    void on_update() override;

    static void register_type(pb::Registry& registry);

private:
    shop_sistem* shop_ = nullptr;
};
