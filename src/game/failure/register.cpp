/*
 * Registers the health, gauge, run-end and failure components under their scene names. Each class
 * lists its own fields, so a new component here needs only its register_type call added to
 * register_failure.
 */
#include "game/failure/health_bar.h"
#include "game/failure/health_gauge.h"
#include "game/failure/run_end.h"
#include "game/failure/run_failures.h"
#include "game/registers.h"

namespace pb_game {

void register_failure(pb::Registry& registry) {
    can_düsme::register_type(registry);
    can_düsme2::register_type(registry);
    reklam_can::register_type(registry);
    can_gostergesi::register_type(registry);
    bitme::register_type(registry);
    zamanlayici::register_type(registry);
    kalec::register_type(registry);
    bitis_nedeni::register_type(registry);
}

// Health, countdowns and pending failures all belong to their scene.
void reset_failure_statics() {}

}  // namespace pb_game
