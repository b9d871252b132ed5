/*
 * Creates the shared games client on first request and answers whether its player is signed in.
 */
#include "game/online/games.h"

#include "platform/world.h"

namespace pb_game {

bool signed_in() { return oyun_servisi::platform && oyun_servisi::platform->is_signed_in(); }

pb::GamesClient* games_client(pb::World& world) {
    if (!oyun_servisi::platform) {
        if (pb::GamesService* games = world.services().games) {
            // Setup comes before activation, and the stored pointer then keeps this block from
            // running again.
            games->initialize(pb::GamesConfig{});
            games->set_debug_logging(true);
            oyun_servisi::platform = games->activate();
        }
    }
    return oyun_servisi::platform;
}

}  // namespace pb_game
