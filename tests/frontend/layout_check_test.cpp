// Every shipped scene on four screens, in every language, with keyboard and pad prompts: nothing
// the player can press is in another's way and every text fits its box. Each panel that a scene
// can open (an object that starts hidden and shows an image) is checked open too.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "frontend/frame_renderer.h"
#include "frontend/layout_check.h"
#include "frontend/overlay.h"
#include "frontend/ui_draw.h"
#include "host/host.h"
#include "host/make_game.h"

namespace {

struct Screen {
    float w, h;
};
constexpr Screen screens[] = {{1280, 720}, {800, 600}, {720, 1280}, {1920, 1080}};

struct Variant {
    const char* language;
    pb_host::InputDevice device;
};
constexpr Variant variants[] = {{"en", pb_host::InputDevice::keyboard},
                                {"tr", pb_host::InputDevice::keyboard},
                                {"en", pb_host::InputDevice::pad},
                                {"tr", pb_host::InputDevice::pad}};

bool holds_button(const pb::GameObject& o) {
    for (const pb::Transform* c : o.transform().children())
        if (c->object().button() || holds_button(c->object())) return true;
    return false;
}

// A full-screen panel with buttons of its own is up.
bool modal_up(const pb_engine::Engine& engine) {
    for (const auto& o : engine.objects())
        if (o->ui() && o->ui()->stretch && o->image() && o->image()->enabled() && o->active_in_hierarchy() &&
            holds_button(*o))
            return true;
    return false;
}

std::string name_of(float w, float h) { return std::to_string(int(w)) + "x" + std::to_string(int(h)); }

TEST(LayoutCheck, EveryShippedSceneOnEveryScreenInEveryLanguageReads) {
    const auto started = std::chrono::steady_clock::now();
    pb_frontend::Font font;
    std::string error;
    ASSERT_TRUE(font.load(pb_frontend::default_font_path, &error)) << error;
    ASSERT_TRUE(font.load_face(pb_frontend::display_face, pb_frontend::display_font_path, &error)) << error;
    auto game = pb_host::make_game({});
    ASSERT_TRUE(game);
    game->engine->set_reachability(pb::Reachability::local_area_network);
    std::vector<pb_host::KeyPrompts> prompts;
    for (const Variant& v : variants) {
        ASSERT_NE(game->catalogues.find(v.language), nullptr) << v.language;
        prompts.push_back(pb_host::key_prompts({}, v.device, game->catalogues.find(v.language)));
    }
    std::vector<std::string> faults;
    std::set<std::string> seen;
    int screens_checked = 0;
    for (const auto& [index, file] : game->engine->catalogue()) {
        ASSERT_TRUE(game->engine->load_now(index, &error)) << error;
        // A second of play: behaviours start, panels settle, the banners load.
        pb_host::Host host(*game, 1.0 / 60.0);
        for (int f = 0; f < 60 && game->engine->scene_index() == index; ++f) host.frame();
        if (game->engine->scene_index() != index) continue;  // a scene that moves on by itself
        // The scene as it stands, then each of its hidden panels opened on its own (unless one
        // already covers the scene: nothing else opens under it).
        std::vector<pb::GameObject*> panels{nullptr};
        if (!modal_up(*game->engine))
            for (const auto& o : game->engine->objects()) {
                const pb::Transform* parent = o->transform().parent();
                if (o->ui() && o->image() && !o->active_self() && (!parent || parent->object().active_in_hierarchy()) &&
                    (o->ui()->stretch || holds_button(*o)))
                    panels.push_back(o.get());
            }
        for (pb::GameObject* panel : panels) {
            if (panel) panel->set_active(true);
            for (const Screen& s : screens) {
                const auto items = pb_frontend::layout_ui(game->engine->objects(), s.w, s.h);
                pb_frontend::LayoutScreen screen{.width = s.w, .height = s.h, .catalogue = nullptr, .prompts = nullptr, .banners = {}};
                // A banner outlives the screen that made it, so either may stand over any scene.
                for (const pb::BannerPosition at : {pb::BannerPosition::top_left, pb::BannerPosition::bottom})
                    screen.banners.push_back(pb_frontend::banner_rect(at, s.w, s.h));
                for (std::size_t v = 0; v < std::size(variants); ++v) {
                    screen.catalogue = game->catalogues.find(variants[v].language);
                    screen.prompts = &prompts[v];
                    ++screens_checked;
                    for (const std::string& f : pb_frontend::check_layout(font, items, screen)) {
                        const std::string where = file.filename().string() + (panel ? " with " + panel->name() : "");
                        if (seen.insert(where + ": " + f).second)
                            faults.push_back(where + " at " + name_of(s.w, s.h) + " (" + variants[v].language +
                                             (variants[v].device == pb_host::InputDevice::pad ? ", pad" : "") +
                                             "): " + f);
                    }
                }
            }
            if (panel) panel->set_active(false);
        }
    }
    std::string all;
    for (const std::string& f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << faults.size() << " layout faults:" << all;
    EXPECT_GT(screens_checked, 48 * 4 * 4);
    std::printf("layout check: %d screens in %.2f s\n", screens_checked,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}

}  // namespace
