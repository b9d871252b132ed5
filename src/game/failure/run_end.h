// Why a run ended, said on the failure panel it ended on. The component that ends the run tells the
// panel just before it shows it; the panel's `bitis_nedeni` puts the matching line up. A panel that
// is already up keeps the reason of the run's first end: what stopped the run first is what the
// player saw.
#pragma once

#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/texts.h"

namespace pb_game {

enum class run_end { saved, timed_out, fell, out_of_health };

// `args` fill the line's places (the out-of-health line counts the hits). A panel without a
// `bitis_nedeni`, or none at all, is left as it is.
void tell_run_end(pb::GameObject* panel, run_end why, std::vector<std::string> args = {});

}  // namespace pb_game

// On a failure panel: the line that says what happened, and on the out-of-health panel the line
// that says what a continue costs against what the player has.
class bitis_nedeni : public pb::Behaviour {
public:
    pb::Text* satir = nullptr;
    pb::Text* para_satiri = nullptr;  // only on the out-of-health panel
    std::string kaleci_yazi = pb::shown_text("Kaleci şutunu kurtardı");
    std::string sure_yazi = pb::shown_text("Süre doldu");
    std::string dusme_yazi = pb::shown_text("Parkurdan düştün");
    std::string can_yazi = pb::shown_text("{1} çarpmada canın bitti");
    std::string para_yazi = pb::shown_text("Devam etmek {1} para; sende {2} var");

    void tell(pb_game::run_end why, std::vector<std::string> args);
    // The last reason told, for the runner's summary; empty before any.
    [[nodiscard]] const std::string& told() const { return told_; }

    static void register_type(pb::Registry& registry);

private:
    std::string told_;
};
