/*
 * Writes the reason for a run's end on its failure panel. tell_run_end finds the panel's
 * bitis_nedeni and hands it the reason, so it has to be called while the panel is still inactive.
 */
#include "game/failure/run_end.h"

#include "game/failure/health_bar.h"
#include "game/saved/keys.h"
#include "platform/text.h"
#include "platform/world.h"

namespace pb_game {

void tell_run_end(pb::GameObject* panel, run_end why, std::initializer_list<std::string_view> values) {
    if (!panel || panel->active_self()) return;
    if (auto* reason = panel->behaviour<bitis_nedeni>()) reason->tell(why, values);
}

}  // namespace pb_game

// The values are views into the caller's strings, which may be temporaries, so they are used
// within this call and not kept.
void bitis_nedeni::tell(pb_game::run_end why, std::initializer_list<std::string_view> values) {
    using enum pb_game::run_end;
    // A reason without a case of its own falls through to the out-of-health line.
    const std::string& line = why == saved ? kaleci_yazi : why == timed_out ? sure_yazi : why == fell ? dusme_yazi : can_yazi;
    if (satir) satir->text = values.size() ? pb::player_text_with(line, values) : line;
    // The cost fills {0} and the balance {1}: with 40 coins stored, the line gives 15 and then 40.
    if (para_satiri) {
        // The balance as stored: the continue button's own copy is read from the same key.
        para_satiri->text = pb::player_text_with(para_yazi, {std::to_string(pb_game::can_sistemi::devam_ucreti),
                                                             std::to_string(world().prefs().get_int(pb_game::keys::coins))});
    }
}

void bitis_nedeni::register_type(pb::Registry& registry) {
    registry.add<bitis_nedeni>("bitis_nedeni")
        .field("satir", &bitis_nedeni::satir)
        .field("para_satiri", &bitis_nedeni::para_satiri)
        .field("kaleci_yazi", &bitis_nedeni::kaleci_yazi)
        .field("sure_yazi", &bitis_nedeni::sure_yazi)
        .field("dusme_yazi", &bitis_nedeni::dusme_yazi)
        .field("can_yazi", &bitis_nedeni::can_yazi)
        .field("para_yazi", &bitis_nedeni::para_yazi);
}
