// Built as game code, and it must build: what the probes beside it fail on is the layer, not the flags.
#include "game/game.h"
#include "game/settings.h"
#include "platform/registry.h"
#include "platform/world.h"

int pb_layer_probe_builds() { return 0; }
