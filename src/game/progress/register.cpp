/*
 * Registers the progress components and puts the state they share in static fields back to its
 * starting values. Unlock flags and the music pointer outlive any scene, so a fresh start within
 * the same process has to clear them here.
 */
#include "game/progress/menus.h"
#include "game/progress/select_records.h"
#include "game/progress/select_screens.h"
#include "game/progress/settings_panel.h"
#include "game/progress/tutorial_hints.h"
#include "game/registers.h"

namespace pb_game {

void register_progress(pb::Registry& registry) {
    register_menus(registry);
    register_select_screens(registry);
    egitim_ipucu::register_type(registry);
    ayarlar::register_type(registry);
    secim_rekorlari::register_type(registry);
    kilit_notu::register_type(registry);
    kilit_ipucu::register_type(registry);
}

void reset_progress_statics() {
    LEVELS::lig1 = LEVELS::pro_lig = false;
    // The list is kept by hand: a static flag added to one of these classes must be added here as
    // well, or it keeps its value through a reset. The level1 flags become true again when their
    // screens start.
    for (bool* f : {&amatör_lig_level::level1, &amatör_lig_level::level2, &amatör_lig_level::level3,
                    &amatör_lig_level::level4, &amatör_lig_level::level5, &amatör_lig_level::level6,
                    &amatör_lig_level::lig1, &Lig_1::level1, &Lig_1::level2, &Lig_1::level3, &Lig_1::level4,
                    &Lig_1::level5, &Lig_1::level6, &Lig_1::lig1, &pro_lig::sezon_2, &pro_lig::sezon_3,
                    &pro_lig::champions, &sezon1::level1, &sezon1::level2, &sezon1::level3, &sezon1::level4,
                    &sezon1::level5, &sezon1::level6, &sezon1::lig1, &sezon2::level1, &sezon2::level2,
                    &sezon2::level3, &sezon2::level4, &sezon2::level5, &sezon2::level6, &sezon2::lig1,
                    &sezon3::level1, &sezon3::level2, &sezon3::level3, &sezon3::level4, &sezon3::level5,
                    &sezon3::level6, &sezon3::lig1})
        *f = false;
    // Only the pointer is cleared; the object itself is not destroyed.
    Muzik::obje = nullptr;
}

}  // namespace pb_game
