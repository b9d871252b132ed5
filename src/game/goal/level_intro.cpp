/*
 * Fills and shows a card as the scene starts, with the name and league place on a catalogue level
 * or the course name and any reward due on a made course, then hides it after `sure`.
 */
#include "game/goal/level_intro.h"

#include "game/daily/daily_course.h"
#include "game/goal/level_catalogue.h"
#include "platform/text.h"
#include "platform/world.h"

void bolum_tanitimi::on_start() {
    const pb_game::level_entry* level = pb_game::level_at(world().scene_index());
    const bool made = world().scene_index() == pb::made_course_scene;
    if (kart) kart->set_active(level != nullptr || made);
    if (made) {
        const pb_game::daily::course_run run = pb_game::daily::current_run(world());
        if (ad) ad->text = pb_game::daily::course_name(run);
        // Only a reward above 0 gets a line; otherwise the label is cleared.
        const std::int32_t due = pb_game::daily::reward_due(world().prefs(), run);
        if (lig)
            lig->text = due > 0 ? pb::player_text_with(pb::player_text("Günün ödülü: {0} jeton"), {std::to_string(due)})
                                : std::string();
    } else if (level) {
        if (ad) ad->text = level->name;
        if (lig) lig->text = pb_game::league_and_place(*level);
    } else {
        // Any other scene has had its card hidden already, so no timer is started.
        return;
    }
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
