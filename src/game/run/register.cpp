#include "game/registers.h"
#include "game/run/assist.h"
#include "game/run/balls.h"
#include "game/run/cameras.h"
#include "game/run/hareket_kure.h"

namespace pb_game {

void register_run(pb::Registry& registry) {
    hareket_küre::register_type(registry);
    kamera_hareket::register_type(registry);
    sut::register_type(registry);
    gol_vurusu::register_type(registry);
    top::register_type(registry);
    register_launchers(registry);
    destek::register_type(registry);
}

// The balls keep no class-level state; the assist keeps the level's choice.
void reset_run_statics() { destek::sifirla(); }

}  // namespace pb_game
