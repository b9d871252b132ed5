// Walks the scene catalogue: for each way a scene is reached by a button, open a scene that has the
// button, press it as a player would (after any step that brings it on screen) with time stopped,
// and check the scene that opens and the time scale it opens with. Rows whose scenes are not built
// yet are skipped, so every level and shop joins the walk as it arrives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/progress/menu_support.h"

namespace {

using pb_menu_test::dt;
using pb_menu_test::MenuWorld;

struct Way {
    int from;
    std::vector<std::string> before;  // "click NAME" or "show NAME", in order
    std::string button;
    int to;
    float time_scale;  // the press is made at time scale 0
};

std::vector<Way> ways() {
    std::vector<Way> w{
        {0, {}, "oyna_bt", 1, 1},                               // menu.play
        {0, {}, "jenerik_bt", 18, 0},                           // menu.credits
        {0, {}, "egitim_bt", 19, 0},                            // tuttorial.tutorial
        {0, {"click nasil_bt"}, "tutoriala_gir_bt", 19, 0},     // tuttorial.tutoriala_gir
        {1, {}, "geri_bt", 0, 0},                               // LEVELS.anamenü_dön
        {18, {}, "geri_bt", 0, 0},                              // tuttorial.anamenüdön
        {19, {"show egitim_tamam"}, "egitim_menu_bt", 0, 0},    // antrenman_tamam.quit
        {19, {"click PauseButton"}, "TurnMenuButton", 0, 1},      // geri.geri_dön then antrenman_tamam.quit
        {19, {"show antrenman_basarisiz"}, "antrenman_menu_bt", 0, 1},
        {19, {"show antrenman_basarisiz"}, "antrenman_tekrar_bt", 19, 0},  // tuttorial.tutorial
        {9, {}, "seremoni_bitis_bt", 1, 1},                     // menu.seremoni_bitis
        {17, {}, "seremoni_bitis_bt", 1, 1},
        {47, {}, "seremoni_bitis_bt", 1, 1},
        {2, {}, "geri_bt", 1, 1},                               // geri.geri_dön
        {10, {}, "geri_bt", 1, 1},
        {20, {}, "geri_bt", 1, 0},                              // pro_lig.anamenü_dön
        {1, {}, "amator_btn", 2, 0},                            // LEVELS.amatör
        {1, {}, "lig1_btn", 10, 0},                             // LEVELS.lig
        {1, {}, "pro_lig_btn", 20, 0},                          // LEVELS.profesional
        {2, {}, "lig1_btn", 10, 0},
        {20, {}, "sezon1_btn", 21, 0},                          // pro_lig.sezon1 … sezon3
        {20, {}, "sezon2_btn", 28, 0},
        {20, {}, "sezon3_btn", 35, 0},
        {21, {}, "geri_bt", 20, 1},                             // geri.geri_dön then LEVELS.profesional
        {28, {}, "geri_bt", 20, 1},
        {35, {}, "geri_bt", 20, 1},
        {10, {}, "tore_bt", 17, 1},                             // amatör_lig_level.lig1_lvl7
        {2, {}, "top_dukkani_bt", 42, 0},                       // ball_scene.balls_scene_amt …
        {0, {"click magaza_bt"}, "magaza_toplar_bt", 42, 0},
        {10, {}, "top_dukkani_bt", 43, 0},
        {21, {}, "top_dukkani_bt", 44, 0},
        {28, {}, "top_dukkani_bt", 45, 0},
        {35, {}, "top_dukkani_bt", 46, 0},
        {3, {"show tekrar_oyna_bt"}, "tekrar_oyna_bt", 3, 1},   // antrenman_tamam.tekrar_oyna
        {3, {"show antrenman_basarisiz"}, "antrenman_tekrar_bt", 3, 1},
        {3, {"show yanma"}, "yanma_tekrar_bt", 3, 1},
        {3, {"show SonucPaneli", "show rekorla_yaris_bt"}, "rekorla_yaris_bt", 3, 1},
    };
    // Every level select enters its six levels; every level can be played again from its replay and
    // retry buttons and left for its own select screen through the pause panel and the failure panel.
    struct League {
        int select;
        int first_level;
    };
    for (const League l : {League{2, 3}, League{10, 11}, League{21, 22}, League{28, 29}, League{35, 36}}) {
        for (int k = 0; k < 6; ++k) {
            const int level = l.first_level + k;
            w.push_back({l.select, {}, "level" + std::to_string(k + 1) + "_bt", level, 1});
            if (level == 3) continue;  // amateur level 1 is in the table above
            w.push_back({level, {"show tekrar_oyna_bt"}, "tekrar_oyna_bt", level, 1});
            w.push_back({level, {"show antrenman_basarisiz"}, "antrenman_tekrar_bt", level, 1});
        }
        for (int k = 0; k < 6; ++k) {
            const int level = l.first_level + k;
            w.push_back({level, {"click PauseButton"}, "TurnMenuButton", l.select, 0});
            w.push_back({level, {"show antrenman_basarisiz"}, "antrenman_menu_bt", l.select, 0});
            w.push_back({level, {"show tekrar_oyna_bt"}, "tamam_menu_bt", l.select, 0});
            // The results panel leads on: the next level of the league, the next season's first, or
            // the ceremony after the league's last (which the completion itself opens first).
            const int next = k < 5 ? level + 1 : level == 27 ? 29 : level == 34 ? 36 : level == 8 ? 9 : level == 16 ? 17 : 47;
            w.push_back({level, {"show SonucPaneli", "show sonraki_bolum_bt"}, "sonraki_bolum_bt", next, 1});
            w.push_back({level, {"show yanma"}, "yanma_tekrar_bt", level, 1});
        }
    }
    return w;
}

TEST(CatalogueTest, EveryButtonThatReachesAScreenOpensItWithTheTimeScaleItSets) {
    int walked = 0, skipped = 0;
    for (const Way& way : ways()) {
        SCOPED_TRACE("scene " + std::to_string(way.from) + " " + way.button + " -> " + std::to_string(way.to));
        MenuWorld m;
        const auto& catalogue = m.w.engine->catalogue();
        if (!catalogue.count(way.from) || !catalogue.count(way.to)) {
            ++skipped;
            continue;
        }
        m.w.prefs.set_int("leveldone", 30);  // every threshold is met
        m.open(way.from);
        for (const std::string& step : way.before) {
            const std::string name = step.substr(step.find(' ') + 1);
            if (step.rfind("click ", 0) == 0) ASSERT_TRUE(m.click_and_frame(name)) << step;
            else m.w.obj(name).set_active(true);
        }
        m.w.engine->set_time_scale(0);
        ASSERT_TRUE(m.shown(way.button));
        const std::uint32_t before = m.w.obj(way.button).id();
        ASSERT_TRUE(m.click_and_frame(way.button)) << "the button ignored the press";
        EXPECT_EQ(m.scene(), way.to);
        EXPECT_EQ(m.time_scale(), way.time_scale);
        if (way.to == way.from) {
            const pb::GameObject* again = m.w.engine->find_any(way.button, true);
            EXPECT_TRUE(again && again->id() != before) << "the scene was not opened again";
        }
        ++walked;
    }
    std::printf("walked %d ways; %d wait for scenes not built yet\n", walked, skipped);
    EXPECT_GE(walked, 200);
}

}  // namespace
