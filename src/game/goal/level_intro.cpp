#include "game/goal/level_intro.h"

#include "game/goal/level_catalogue.h"
#include "platform/world.h"

void bolum_tanitimi::on_start() {
    const pb_game::level_entry* level = pb_game::level_at(world().scene_index());
    if (kart) kart->set_active(level != nullptr);
    if (!level) return;
    if (ad) ad->text = level->name;
    if (lig) lig->text = pb_game::league_and_place(*level);
    invoke(&bolum_tanitimi::gizle, sure);
}

void bolum_tanitimi::gizle() {
    if (kart) kart->set_active(false);
}

void bolum_tanitimi::register_type(pb::Registry& registry) {
    registry.add<bolum_tanitimi>("bolum_tanitimi")
        .field("kart", &bolum_tanitimi::kart)
        .field("ad", &bolum_tanitimi::ad)
        .field("lig", &bolum_tanitimi::lig)
        .field("sure", &bolum_tanitimi::sure);
}
