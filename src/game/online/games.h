// The games-service component and the process-wide client it activates.
#pragma once

#include "platform/registry.h"
#include "platform/services.h"

class oyun_servisi : public pb::Behaviour {
public:
    // The activated client: empty until the first oyun_servisi starts, then kept for the process.
    static inline pb::GamesClient* platform = nullptr;
};

namespace pb_game {
// Whether the player is signed in: false while no client has been activated.
[[nodiscard]] bool signed_in();
}  // namespace pb_game
