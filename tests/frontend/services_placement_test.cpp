// The services' buttons on the shipped screens: each stands clear of every other button and of the
// banners, at a wide and a 4:3 window, so nothing the player presses is hidden under an advert.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/overlay.h"
#include "game/settings.h"
#include "frontend/ui_layout.h"
#include "services/local_services.h"
#include "support/test_support.h"

namespace {

// Loads each listed scene with two extra banners showing, lays out its interface at two window
// sizes and compares rectangles. The local services supply the banners and the engine the objects;
// the layout and overlay calls turn both into rectangles for the same width and height, so they
// can be compared directly. Banners are loaded, shown and pumped before anything is measured.
bool overlap(const pb::Rect& a, const pb::Rect& b) {
    // Both axes must overlap. With x 0 and width 100 against x 100, the second comparison is 100 <
    // 100 and fails, so neighbours that share an edge count as clear.
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(ServicesPlacement, TheServicesButtonsStandClearOfOtherButtonsAndOfTheBanners) {
    struct Screen {
        int scene;
        std::vector<const char*> buttons;
    };
    const Screen screens[] = {
        // The main menu: its own buttons share the corners with the services' and both banners.
        {0, {"Servisler_skor_tablosu_bt", "Servisler_basarimlar_bt", "Servisler_reklam_kaldir_bt", "ayarlar_bt",
             "magaza_bt", "iletisim_bt", "web_bt", "oyna_bt"}},
        {2, {"Servisler_izle_bt"}},  {10, {"Servisler_izle_bt"}}, {21, {"Servisler_izle_bt"}},
        {28, {"Servisler_izle_bt"}}, {35, {"Servisler_izle_bt"}},
        {42, {"Servisler_izle_bt", "Servisler_reklam_kaldir_bt"}}, {46, {"Servisler_izle_bt", "Servisler_reklam_kaldir_bt"}},
    };
    const std::pair<float, float> sizes[] = {{1280, 720}, {800, 600}};
    for (const Screen& screen : screens) {
        SCOPED_TRACE("scene " + std::to_string(screen.scene));
        // Declared before the world, so it is destroyed after the engine that was given its
        // services.
        pb_services::LocalServices services{std::filesystem::path{}};
        pb_test::TestWorld w;
        w.engine->set_services(services.services());
        w.engine->set_reachability(pb::Reachability::local_area_network);
        std::string error;
        ASSERT_TRUE(w.engine->load_now(screen.scene, &error)) << error;
        // Both banner places taken, as after a visit to the amateur screens.
        auto bottom = services.ads().create_banner(pb_settings::banner_unit, pb::BannerSize::standard,
                                                   pb::BannerPosition::bottom);
        auto top = services.ads().create_banner(pb_settings::banner_unit, pb::BannerSize::standard,
                                                pb::BannerPosition::top_left);
        bottom->load({});
        top->load({});
        bottom->show();
        top->show();
        for (int i = 0; i < 60; ++i) {
            services.pump(w.engine->real_time());
            w.frames(1);
        }
        for (const auto& [width, height] : sizes) {
            SCOPED_TRACE(std::to_string(static_cast<int>(width)) + "x" + std::to_string(static_cast<int>(height)));
            const auto layout = pb_frontend::layout_ui(w.engine->objects(), width, height);
            const auto overlay = pb_frontend::describe_overlay(services, width, height);
            // Without this the banner loop below could pass over an empty list. It is a minimum,
            // not an exact count, because a scene may put up banners of its own.
            ASSERT_GE(overlay.banners.size(), 2U);
            for (const char* name : screen.buttons) {
                SCOPED_TRACE(name);
                const pb::GameObject& mine = w.obj(name);
                // A hidden button would prove nothing about what the player can press.
                ASSERT_TRUE(mine.active_in_hierarchy());
                const pb::Rect r = pb_frontend::element_rect(mine, width, height);
                for (const pb_frontend::UiItem& item : layout) {
                    // The button is in the layout too and would overlap itself; items that are not
                    // buttons, such as backgrounds, may lie under it.
                    if (item.object == &mine || !item.object->button()) continue;
                    EXPECT_FALSE(overlap(r, item.rect)) << "overlaps " << item.object->name();
                }
                for (const pb_frontend::BannerView& banner : overlay.banners) EXPECT_FALSE(overlap(r, banner.rect));
            }
        }
    }
}

}  // namespace
