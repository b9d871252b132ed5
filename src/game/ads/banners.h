// Banner components and their process-wide holders. A holder keeps the banner its class created
// last (or nothing); it outlives scenes, which lets one screen destroy a banner another created.
#pragma once

#include <memory>

#include "platform/registry.h"
#include "platform/services.h"

class reklam_oyoun : public pb::Behaviour {
public:
    static inline std::shared_ptr<pb::Banner> banner_oyun;  // the game banner
};

namespace pb_game {
// Destroys the game banner if one was created; otherwise does nothing.
void destroy_game_banner();
}  // namespace pb_game
