// The window keeps an unchanged frame instead of drawing it again; every visible change must show
// in the frame's digest, and invisible jitter must not.
#include <gtest/gtest.h>

#include <functional>

#include "frontend/frame_renderer.h"
#include "support/test_support.h"

namespace {

constexpr const char* scene = R"({"name": "sig", "objects": [
    {"name": "Ball", "position": [0, 0.5, 2], "body": {"mass": 1}, "render": {"shape": "sphere", "size": 1, "pattern": "classic"}},
    {"name": "Cam", "position": [0, 3, -5], "camera": {}},
    {"name": "Shot", "position": [0, 2, 60], "camera": {"depth": 1, "enabled": false}},
    {"name": "Go", "ui": {"size": [100, 100]}, "image": {}, "button": {},
     "children": [{"name": "Label", "ui": {"stretch": true}, "text": {"text": "▶"}}]},
    {"name": "Bar", "ui": {"size": [200, 20]}, "image": {"fill": 1}},
    {"name": "Sparks", "effect": {"play_on_start": false}}
]})";

TEST(FrontendFrameSignature, EveryVisibleChangeAltersItAndNothingElseDoes) {
    struct Case {
        const char* what;
        std::function<void(pb_test::TestWorld&, pb_frontend::HudInfo&)> change;
        bool visible;
    };
    const Case cases[] = {
        {"nothing", [](auto&, auto&) {}, false},
        {"a body moves 1 cm", [](auto& w, auto&) { w.obj("Ball").transform().translate({0.01f, 0, 0}); }, true},
        {"a body jitters 0.01 mm", [](auto& w, auto&) { w.obj("Ball").transform().translate({0.00001f, 0, 0}); }, false},
        {"a body turns", [](auto& w, auto&) { w.obj("Ball").transform().rotate({0, 5, 0}); }, true},
        {"a colour changes", [](auto& w, auto&) { w.obj("Ball").renderer()->color.r = 0.5f; }, true},
        {"the ball changes its pattern", [](auto& w, auto&) { w.obj("Ball").renderer()->pattern = "stripes"; }, true},
        {"the accent changes", [](auto& w, auto&) { w.obj("Ball").renderer()->accent.g = 0.5f; }, true},
        {"a shape hides", [](auto& w, auto&) { w.obj("Ball").set_active(false); }, true},
        {"the camera moves", [](auto& w, auto&) { w.obj("Cam").transform().translate({0, 0, 1}); }, true},
        {"another camera comes on", [](auto& w, auto&) { w.obj("Shot").camera()->set_enabled(true); }, true},
        {"a label changes", [](auto& w, auto&) { w.obj("Label").text()->text = "◀"; }, true},
        {"a button is pressed", [](auto& w, auto&) { w.engine->press(w.obj("Go")); }, true},
        {"a button is greyed", [](auto& w, auto&) { w.obj("Go").button()->interactable = false; }, true},
        {"a bar drains", [](auto& w, auto&) { w.obj("Bar").image()->fill_amount = 0.4f; }, true},
        {"an element moves", [](auto& w, auto&) { w.obj("Bar").ui()->offset_y = 30; }, true},
        {"an effect starts", [](auto& w, auto&) { w.obj("Sparks").effect()->play(); }, true},
        {"a notice appears", [](auto&, auto& hud) { hud.notices.push_back("Saved"); }, true},
        {"the readout changes", [](auto&, auto& hud) { hud.fps = "16.7 ms"; }, true},
    };
    for (const Case& c : cases) {
        pb_test::TestWorld world(false);
        world.load_json(scene);
        world.frames(1);
        pb_frontend::FrameRenderer renderer;  // digests need no GL context
        pb_frontend::HudInfo hud;
        const auto before = renderer.signature(*world.engine, {}, hud, 1280, 720);
        EXPECT_EQ(renderer.signature(*world.engine, {}, hud, 1280, 720), before) << c.what;
        c.change(world, hud);
        const auto after = renderer.signature(*world.engine, {}, hud, 1280, 720);
        EXPECT_EQ(after != before, c.visible) << c.what;
    }
}

// A moving body makes the frame new without the rest being hashed; once the world stops, the frame
// after must still differ from the last one drawn, and even a label changed and changed back while
// the body moved must not let the window keep the frame of the moving world.
TEST(FrontendFrameSignature, AWorldThatMovesAndStopsDrawsItsLastFrame) {
    pb_test::TestWorld world(false);
    world.load_json(scene);
    world.frames(1);
    pb_frontend::FrameRenderer renderer;
    const pb_frontend::HudInfo hud;
    auto sign = [&] { return renderer.signature(*world.engine, {}, hud, 1280, 720); };
    const auto rest = sign();
    ASSERT_EQ(sign(), rest);
    auto last = rest;
    for (int i = 0; i < 3; ++i) {
        world.obj("Ball").transform().translate({0.05f, 0, 0});
        if (i == 1) world.obj("Label").text()->text = "◀";
        const auto now = sign();
        EXPECT_NE(now, last) << "frame " << i;
        last = now;
    }
    world.obj("Label").text()->text = "▶";
    const auto stopped = sign();
    EXPECT_NE(stopped, last);
    EXPECT_EQ(sign(), stopped);
    // Back where it started, with the label as it was: the same picture as at rest.
    world.obj("Ball").transform().translate({-0.15f, 0, 0});
    const auto back = sign();
    EXPECT_NE(back, stopped);
    const auto settled = sign();
    EXPECT_NE(settled, back);
    EXPECT_EQ(settled, rest);
    EXPECT_EQ(sign(), settled);
}

TEST(FrontendFrameSignature, TheWindowSizeCounts) {
    pb_test::TestWorld world(false);
    world.load_json(scene);
    pb_frontend::FrameRenderer renderer;
    EXPECT_NE(renderer.signature(*world.engine, {}, {}, 1280, 720),
              renderer.signature(*world.engine, {}, {}, 960, 720));
}

}  // namespace
