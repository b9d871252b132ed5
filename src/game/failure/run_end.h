// Why a run ended, said on the failure panel it ended on. The component that ends the run tells the
// panel just before it shows it; the panel's `bitis_nedeni` puts the matching line up. A panel that
// is already up keeps the reason of the run's first end: what stopped the run first is what the
// player saw.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/registry.h"
#include "platform/text.h"

namespace pb_game {

enum class run_end { saved, timed_out, fell, out_of_health };

// `values` fill the line's places (the out-of-health line counts the hits). A panel without a
// `bitis_nedeni`, or none at all, is left as it is.
void tell_run_end(pb::GameObject* panel, run_end why, std::initializer_list<std::string_view> values = {});

}  // namespace pb_game

// On a failure panel: the line that says what happened, and on the out-of-health panel the line
// that says what a continue costs against what the player has.
class bitis_nedeni : public pb::Behaviour {
public:
    pb::Text* satir = nullptr;
    pb::Text* para_satiri = nullptr;  // only on the out-of-health panel
    std::string kaleci_yazi = pb::player_text("Kaleci şutunu kurtardı");
    std::string sure_yazi = pb::player_text("Süre doldu");
    std::string dusme_yazi = pb::player_text("Parkurdan düştün");
    std::string can_yazi = pb::player_text("{0} çarpmada canın bitti");
    std::string para_yazi = pb::player_text("Devam etmek {0} jeton; sende {1} var");

    void tell(pb_game::run_end why, std::initializer_list<std::string_view> values);

    static void register_type(pb::Registry& registry);
};
