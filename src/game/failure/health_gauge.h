// What the health bar tells at a glance: its fill turns from green through amber to red as it
// empties, and its label gives the health left as a number ("Can 80"). It reads the bar's fill,
// which every health component keeps (health / full health), so it serves all three of them.
#pragma once

#include "platform/registry.h"

class can_gostergesi : public pb::Behaviour {
public:
    pb::Image* bar = nullptr;
    pb::Text* yazi = nullptr;

    void on_update() override;

    static void register_type(pb::Registry& registry);
};

namespace pb_game {

// The bar's colour at a fill of 0..1: red when empty, amber at half, green when full.
[[nodiscard]] pb::Color health_colour(float fill);

}  // namespace pb_game
