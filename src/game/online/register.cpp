/*
 * Adds the three online component types to a registry, and sets the platform pointer of
 * oyun_servisi back to null.
 */
#include "game/online/games.h"
#include "game/online/notifications.h"
#include "game/registers.h"

namespace pb_game {

void register_online(pb::Registry& registry) {
    oyun_servisi::register_type(registry);
    anlik_bildirim::register_type(registry);
    bildirim::register_type(registry);
}

void reset_online_statics() { oyun_servisi::platform = nullptr; }

}  // namespace pb_game
