// The sample course drawn in a real window on a virtual display, read back pixel by pixel.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "game/game.h"
#include "host/host.h"
#include "host/make_game.h"
#include "host/script.h"
#include "host/sim_services.h"
#include "host/state_hash.h"
#include "frontend/canvas.h"
#include "frontend/font.h"
#include "frontend/frame_renderer.h"
#include "frontend/gl.h"
#include "frontend/window.h"
#include "virtual_display.h"
#include "game/hazards/decorations.h"
#include "game/shop/shop.h"

extern char** environ;

namespace {

struct Rgb {
    int r, g, b;
    [[nodiscard]] int distance(const Rgb& o) const { return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b); }
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

using pb_test::VirtualDisplay;

class FrontendRender : public ::testing::Test {
protected:
    static constexpr int w = 640, h = 360;

    void SetUp() override {
        std::string why;
        ASSERT_TRUE(display().start(&why)) << why;
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        pb_frontend::GlWindow::Config config;
        config.width = w;
        config.height = h;
        config.vsync = false;
        ASSERT_TRUE(window_.open(config, &why)) << why;
        int dw = 0, dh = 0;
        window_.drawable_size(&dw, &dh);
        ASSERT_EQ(dw, w);
        ASSERT_EQ(dh, h);
        ASSERT_TRUE(renderer_.init(pb_frontend::default_font_path, &why)) << why;
        game_ = pb_host::make_game({}, &why);
        ASSERT_TRUE(game_) << why;
        ASSERT_TRUE(game_->engine->load_now(pb_host::sample_course_index, &why)) << why;
        for (int i = 0; i < 3; ++i) game_->engine->frame(1.0f / 60);
    }
    void TearDown() override {
        // The window and context stay until exit: the driver keeps its allocations for the life of
        // the process, and unloading it here would hide whose they are from the leak checker.
        game_.reset();
    }

    pb::GameObject& obj(const char* name) {
        pb::GameObject* o = game_->engine->find_any(name, true);
        if (!o) throw std::runtime_error(std::string("no object ") + name);
        return *o;
    }
    void draw(float dt = 0) {
        renderer_.draw(*game_->engine, {}, {}, w, h, dt);
        pixels_ = pb_frontend::read_pixels(w, h);
    }
    // The pixel a world point is drawn at, by the last draw's view.
    [[nodiscard]] Rgb seen(pb::Vec3 p) const {
        const auto at = pb_frontend::project(*renderer_.scene().last_view(), p, w, h);
        return at ? this->at(at->first, at->second) : Rgb{-1, -1, -1};
    }
    // (x, y) from the bottom-left corner, as the UI and the projection count.
    [[nodiscard]] Rgb at(float x, float y) const { return at(pixels_, x, y); }
    // The same in pixels read back earlier.
    [[nodiscard]] static Rgb at(const std::vector<std::uint8_t>& pixels, float x, float y) {
        const int px = std::clamp(static_cast<int>(x), 0, w - 1), py = std::clamp(static_cast<int>(y), 0, h - 1);
        const std::size_t i = (static_cast<std::size_t>(h - 1 - py) * w + static_cast<std::size_t>(px)) * 3;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    // A point inside an element, in fractions of its rectangle.
    [[nodiscard]] Rgb in(const char* name, float fx, float fy) {
        const pb::Rect r = pb_frontend::element_rect(obj(name), w, h);
        return at(r.x + r.w * fx, r.y + r.h * fy);
    }

    // One display for every test of the process: the video subsystem, started once, keeps its
    // connection to the first.
    static VirtualDisplay& display() {
        static VirtualDisplay shared;
        return shared;
    }
    pb_frontend::GlWindow window_;
    pb_frontend::FrameRenderer renderer_;
    std::unique_ptr<pb_host::Game> game_;
    std::vector<std::uint8_t> pixels_;
};

TEST_F(FrontendRender, AGreyedButtonAndAPressedButtonLookDifferentFromANormalOne) {
    draw();
    // Beside the label, clear of the rounded corners.
    const Rgb back_normal = in("BackButton", 0.15f, 0.5f), forward_normal = in("ForwardButton", 0.15f, 0.5f);
    obj("BackButton").button()->interactable = false;
    draw();
    const Rgb back_greyed = in("BackButton", 0.15f, 0.5f);
    EXPECT_GT(back_greyed.distance(back_normal), 30) << back_normal << " vs " << back_greyed;
    EXPECT_LE(in("ForwardButton", 0.15f, 0.5f).distance(forward_normal), 3);
    // The jump button is a strong colour: greyed, it loses it.
    const Rgb jump = in("JumpButton", 0.15f, 0.5f);
    obj("JumpButton").button()->interactable = false;
    draw();
    const Rgb jump_greyed = in("JumpButton", 0.15f, 0.5f);
    EXPECT_GT(jump.r - jump.b, 100) << jump;
    EXPECT_LT(std::abs(jump_greyed.r - jump_greyed.b), 40) << jump_greyed;

    ASSERT_TRUE(game_->engine->press(obj("ForwardButton")));
    draw();
    EXPECT_GT(in("ForwardButton", 0.15f, 0.5f).distance(forward_normal), 30);
}

TEST_F(FrontendRender, AnImagesFillShowsOnItsLeftPartOnly) {
    pb::Image& image = *obj("PauseButton").image();
    image.set_enabled(false);
    draw();
    const Rgb left_bare = in("PauseButton", 0.25f, 0.25f), right_bare = in("PauseButton", 0.75f, 0.25f);
    image.set_enabled(true);
    draw();
    const Rgb left_full = in("PauseButton", 0.25f, 0.25f), right_full = in("PauseButton", 0.75f, 0.25f);
    ASSERT_GT(left_full.distance(left_bare), 60) << "the image must show against the sky";
    ASSERT_GT(right_full.distance(right_bare), 60);
    image.fill_amount = 0.5f;
    draw();
    EXPECT_LE(in("PauseButton", 0.25f, 0.25f).distance(left_full), 3);
    EXPECT_LE(in("PauseButton", 0.75f, 0.25f).distance(right_bare), 3);
}

TEST_F(FrontendRender, TheRunnerIsInViewOnTheGreenCourse) {
    draw();
    const auto& view = renderer_.scene().last_view();
    ASSERT_TRUE(view.has_value());
    const pb::Vec3 runner = obj("Runner").transform().position();
    const auto centre = pb_frontend::project(*view, runner, w, h);
    ASSERT_TRUE(centre.has_value());
    ASSERT_GT(centre->first, 0);
    ASSERT_LT(centre->first, w);
    ASSERT_GT(centre->second, 0);
    ASSERT_LT(centre->second, h);
    // The runner is light grey-white (#e8e8e8, lit): bright and without a tint.
    const Rgb ball = at(centre->first, centre->second + 2);
    EXPECT_GT(ball.r, 150) << ball;
    EXPECT_LT(std::max({ball.r, ball.g, ball.b}) - std::min({ball.r, ball.g, ball.b}), 25) << ball;
    // Beside it on the ground the course is green.
    const auto beside = pb_frontend::project(*view, runner + pb::Vec3{1.5f, -0.5f, 0}, w, h);
    ASSERT_TRUE(beside.has_value());
    const Rgb ground = at(beside->first, beside->second);
    EXPECT_GT(ground.g, ground.r + 40) << ground;
    EXPECT_GT(ground.g, ground.b + 40) << ground;
    // Moving the runner off to the side takes its colour away from that spot.
    obj("Runner").transform().set_position(runner + pb::Vec3{3, 0, 0});
    draw();
    EXPECT_GT(at(centre->first, centre->second + 2).distance(ball), 60);
}

TEST_F(FrontendRender, AShapeWhoseMiddleIsOutOfViewStillShowsItsPartInView) {
    std::string error;
    ASSERT_TRUE(game_->engine->load_file_now(PB_TEST_FIXTURES "/ball_looks.json", &error)) << error;
    game_->engine->frame(1.0f / 60);
    draw();
    const auto& view = renderer_.scene().last_view();
    ASSERT_TRUE(view.has_value());
    const pb::Vec3 middle = obj("EdgeBar").transform().position();
    const auto outside = pb_frontend::project(*view, middle, w, h);
    ASSERT_TRUE(outside.has_value());
    ASSERT_LT(outside->first, 0) << "the bar's middle lies left of the screen";
    const auto inner_end = pb_frontend::project(*view, middle + pb::Vec3{4.7f, 0, 0}, w, h);
    ASSERT_TRUE(inner_end.has_value());
    ASSERT_GT(inner_end->first, 2);
    const Rgb seen = at(inner_end->first - 2, inner_end->second);
    EXPECT_GT(seen.r - seen.g, 100) << seen;
    obj("EdgeBar").set_active(false);
    draw();
    EXPECT_LT(at(inner_end->first - 2, inner_end->second).r - at(inner_end->first - 2, inner_end->second).g, 60);
}

// A ball's pattern paints its accent over its colour; each pattern leaves a different print.
TEST_F(FrontendRender, EachBallPatternPaintsItsAccentInItsOwnPlaces) {
    std::string error;
    ASSERT_TRUE(game_->engine->load_file_now(PB_TEST_FIXTURES "/ball_looks.json", &error)) << error;
    game_->engine->frame(1.0f / 60);
    pb::GameObject& ball = obj("Ball");
    pb::Renderer& look = *ball.renderer();
    look.color = {0.95f, 0.95f, 0.95f, 1};
    look.accent = {0.85f, 0.05f, 0.05f, 1};

    // Which points of a grid over the middle of the ball show the red accent.
    auto red_print = [&](const std::string& pattern) {
        look.pattern = pattern;
        draw();
        const auto& view = renderer_.scene().last_view();
        const pb::Vec3 centre = ball.transform().position();
        const auto c = pb_frontend::project(*view, centre, w, h);
        const auto edge = pb_frontend::project(*view, centre + view->rotation.rotate({1, 0, 0}) * 0.8f, w, h);
        EXPECT_TRUE(c && edge);
        const float radius = edge->first - c->first;
        std::vector<bool> print;
        for (int j = -12; j <= 12; ++j)
            for (int i = -12; i <= 12; ++i) {
                if (i * i + j * j > 144) continue;
                const Rgb p = at(c->first + radius * 0.75f * static_cast<float>(i) / 12,
                                 c->second + radius * 0.75f * static_cast<float>(j) / 12);
                print.push_back(p.r - p.g > 80 && p.r - p.b > 80);
            }
        return print;
    };
    auto share = [](const std::vector<bool>& a, const std::vector<bool>& b, bool differ) {
        int n = 0;
        for (std::size_t i = 0; i < a.size(); ++i) n += (a[i] != b[i]) == differ ? 1 : 0;
        return static_cast<float>(n) / static_cast<float>(a.size());
    };
    const std::vector<bool> none(red_print("").size(), false);
    EXPECT_EQ(red_print(""), none) << "a flat ball shows no accent";
    EXPECT_EQ(red_print("not_a_pattern"), none) << "a name the renderer does not know draws flat";

    std::vector<std::vector<bool>> prints;
    for (const char* name : pb::render_patterns) {
        prints.push_back(red_print(name));
        const float red = share(prints.back(), none, true);
        EXPECT_GT(red, 0.05f) << name << " shows its accent";
        EXPECT_LT(red, 0.95f) << name << " shows its colour";
    }
    for (std::size_t a = 0; a < prints.size(); ++a)
        for (std::size_t b = a + 1; b < prints.size(); ++b)
            EXPECT_GT(share(prints[a], prints[b], true), 0.1f) << pb::render_patterns[a] << " vs " << pb::render_patterns[b];
}

TEST_F(FrontendRender, TheShopShowsEachBallItsOwnWayAndKeepsTheBuyButtonClear) {
    std::string why;
    game_->prefs->set_int("Para", 0);
    ASSERT_TRUE(game_->engine->load_now(42, &why)) << why;
    game_->engine->frame(1.0f / 60);
    auto* shop = obj("TopVitrini").behaviour<shop_sistem>();
    ASSERT_NE(shop, nullptr);
    obj("TopVitrini").behaviour<ConstantRotation>()->set_enabled(false);  // the same pose for every ball

    // The mean colour of a patch around the middle of the ball on show, one per ball.
    std::vector<Rgb> looks;
    for (std::size_t i = 0; i < shop->toplar.size(); ++i) {
        draw();
        const auto centre = pb_frontend::project(*renderer_.scene().last_view(),
                                                 obj("TopVitrini").transform().position(), w, h);
        ASSERT_TRUE(centre.has_value());
        Rgb sum{0, 0, 0};
        int n = 0;
        for (int dx = -20; dx <= 20; dx += 4)
            for (int dy = -20; dy <= 20; dy += 4) {
                const Rgb c = at(centre->first + static_cast<float>(dx), centre->second + static_cast<float>(dy));
                sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                ++n;
            }
        looks.push_back({sum.r / n, sum.g / n, sum.b / n});
        shop->SonrakiTop();
        game_->engine->frame(1.0f / 60);
    }
    for (std::size_t a = 0; a < looks.size(); ++a)
        for (std::size_t b = a + 1; b < looks.size(); ++b)
            EXPECT_GT(looks[a].distance(looks[b]), 40)
                << shop->toplar[a].name << " " << looks[a] << " and " << shop->toplar[b].name << " " << looks[b];

    // A priced ball on show: the buy button is up, and no other element, nor the ball, covers it.
    shop->SonrakiTop();
    game_->engine->frame(1.0f / 60);
    draw();
    pb::GameObject& buy = obj("BuyButton");
    ASSERT_TRUE(buy.active_in_hierarchy());
    const pb::Rect b = pb_frontend::element_rect(buy, w, h);
    auto related = [&](const pb::GameObject& o) {  // the button, its label, the screen it sits on
        for (const pb::GameObject* p = &o; p; p = p->transform().parent() ? &p->transform().parent()->object() : nullptr)
            if (p == &buy) return true;
        for (const pb::GameObject* p = &buy; p; p = p->transform().parent() ? &p->transform().parent()->object() : nullptr)
            if (p == &o) return true;
        return false;
    };
    int others = 0;
    for (const pb_frontend::UiItem& item : renderer_.last_layout()) {
        if (related(*item.object)) continue;
        ++others;
        const pb::Rect& r = item.rect;
        const bool apart = r.x + r.w <= b.x || b.x + b.w <= r.x || r.y + r.h <= b.y || b.y + b.h <= r.y;
        EXPECT_TRUE(apart) << item.object->name() << " overlaps the buy button";
    }
    EXPECT_GT(others, 10);
    const auto view = *renderer_.scene().last_view();
    const pb::Vec3 centre = obj("TopVitrini").transform().position();
    const float radius = obj("TopVitrini").transform().lossy_scale().y / 2;
    const auto lowest = pb_frontend::project(view, centre - pb::Vec3{0, radius, 0}, w, h);
    ASSERT_TRUE(lowest.has_value());
    EXPECT_GT(lowest->second, b.y + b.h) << "the ball reaches down onto the buy button";
}

}  // namespace

namespace {

TEST_F(FrontendRender, TheKeyboardFocusIsARingAroundItsButton) {
    const pb::Rect r = pb_frontend::element_rect(obj("JumpButton"), w, h);
    const float ring = r.y + r.h + 7.0f * pb_frontend::ui_scale(w, h);  // the middle of the ring above it
    draw();
    const Rgb before = at(r.x + r.w / 2, ring), inside = in("JumpButton", 0.15f, 0.5f);
    pb_frontend::HudInfo hud;
    hud.focus = r;
    renderer_.draw(*game_->engine, {}, hud, w, h, 0);
    pixels_ = pb_frontend::read_pixels(w, h);
    const Rgb after = at(r.x + r.w / 2, ring);
    EXPECT_GT(after.distance(before), 100) << before << " vs " << after;
    EXPECT_GT(after.r, 200) << after;
    EXPECT_GT(after.g, 160) << after;
    EXPECT_LT(after.b, 120) << after;
    EXPECT_LE(in("JumpButton", 0.15f, 0.5f).distance(inside), 3) << "the button itself is untouched";
}

// A canvas of its own over the test window: 2D shapes drawn alone and read back.
class FrontendCanvas : public FrontendRender {
protected:
    void SetUp() override {
        FrontendRender::SetUp();
        std::string why;
        ASSERT_TRUE(font_.load(pb_frontend::default_font_path, &why)) << why;
        ASSERT_TRUE(canvas_.init(font_, &why)) << why;
    }
    // On black: what `shapes` puts on the canvas, drawn and read back.
    template <class Shapes>
    void draw_2d(Shapes&& shapes) {
        pb_frontend::gl::glClearColor(0, 0, 0, 1);
        pb_frontend::gl::glClear(GL_COLOR_BUFFER_BIT);
        canvas_.begin(w, h);
        shapes();
        canvas_.end();
        pixels_ = pb_frontend::read_pixels(w, h);
    }
    // Pixels of the box whose red (0), green (1) or blue (2) is over `level`.
    [[nodiscard]] int count(const pb::Rect& r, int channel, int level) const {
        int n = 0;
        for (float y = r.y; y < r.y + r.h; ++y)
            for (float x = r.x; x < r.x + r.w; ++x) {
                const Rgb c = at(x, y);
                n += (channel == 0 ? c.r : channel == 1 ? c.g : c.b) > level;
            }
        return n;
    }

    pb_frontend::Font font_;
    pb_frontend::Canvas canvas_;
};

// Flat boxes, rounded boxes and glyphs go through programs of their own, yet each still lands over
// whatever was drawn before it, whatever its kind.
TEST_F(FrontendCanvas, TwoDShapesOfEveryKindCoverOneAnotherInTheOrderDrawn) {
    constexpr pb::Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, white{1, 1, 1, 1};
    const pb::Rect text_box{240, 20, 200, 200}, glyph_left{240, 20, 100, 200}, glyph_right{340, 20, 100, 200};
    draw_2d([&] {
        canvas_.rect({20, 20, 200, 200}, red);       // flat
        canvas_.rect({70, 70, 100, 100}, green, 20);  // rounded, over it
        canvas_.rect({110, 110, 20, 20}, blue);       // flat again, over both
        canvas_.text("W", text_box, {.px = 160, .color = white, .wrap = false});
        canvas_.rect(glyph_left, blue);  // over the glyph's left half
    });
    EXPECT_GT(at(40, 40).r, 200) << at(40, 40);
    EXPECT_GT(at(90, 150).g, 200) << at(90, 150);
    EXPECT_GT(at(120, 120).b, 200) << at(120, 120);
    EXPECT_EQ(at(120, 120).g, 0) << at(120, 120);
    // The glyph is white, the boxes over it blue: red shows the glyph.
    EXPECT_EQ(count(glyph_left, 0, 200), 0) << "the box drawn after the glyph covers it";
    EXPECT_GT(count(glyph_right, 0, 200), 200) << "the glyph shows where nothing covers it";

    draw_2d([&] {  // the other way round: the glyph over the box
        canvas_.rect(glyph_left, blue);
        canvas_.text("W", text_box, {.px = 160, .color = white, .wrap = false});
    });
    EXPECT_GT(count(glyph_left, 0, 200), 200) << "the glyph drawn after the box shows over it";
}

// A button drawn in one pass puts on the screen what its shadow, ring and fill blended one over
// another do, to within the rounding of the blends between them, corners and edges included.
TEST_F(FrontendCanvas, AButtonInOnePassLooksLikeItsThreeLayersDrawnInTurn) {
    constexpr pb::Color backdrop{0.2f, 0.55f, 0.25f, 1};
    const pb_frontend::ButtonFrame dark{.ring = {0.06f, 0.08f, 0.09f, 0.85f}, .ring_width = 3, .shadow = {0, 0, 0, 0.22f}, .drop = 3};
    const std::vector<std::pair<pb::Rect, pb::Color>> cases{
        {{40.3f, 60.7f, 130, 130}, {1, 1, 1, 0.88f}},   // translucent, off the pixel grid
        {{220, 200, 160, 60}, {0.26f, 0.63f, 0.28f, 1}},  // opaque, wide
        {{420, 40, 40, 90}, {1, 0.7f, 0, 0.88f}},         // narrow: the corners meet
    };
    for (const auto& [r, fill] : cases) {
        const float radius = std::min(18.0f, std::min(r.w, r.h) * 0.2f);
        const pb::Rect around{r.x - 10, r.y - 12, r.w + 20, r.h + 22};
        draw_2d([&] {
            canvas_.rect({0, 0, w, h}, backdrop);
            canvas_.rect({r.x, r.y - dark.drop, r.w, r.h}, dark.shadow, radius);
            canvas_.rect({r.x - dark.ring_width, r.y - dark.ring_width, r.w + 2 * dark.ring_width, r.h + 2 * dark.ring_width},
                         dark.ring, radius + dark.ring_width);
            canvas_.rect(r, fill, radius);
        });
        const std::vector<std::uint8_t> layered = pixels_;
        draw_2d([&] {
            canvas_.rect({0, 0, w, h}, backdrop);
            canvas_.button(r, fill, radius, dark);
        });
        int worst = 0, changed = 0;
        for (float y = around.y; y < around.y + around.h; ++y)
            for (float x = around.x; x < around.x + around.w; ++x) {
                const Rgb one = at(x, y), three = at(layered, x, y);
                worst = std::max({worst, std::abs(one.r - three.r), std::abs(one.g - three.g), std::abs(one.b - three.b)});
                changed += three.distance({51, 140, 64}) > 6;  // the backdrop's own colour
            }
        EXPECT_LE(worst, 2) << "button at " << r.x << ", " << r.y;
        EXPECT_GT(changed, static_cast<int>(r.w * r.h)) << "the layers show at " << r.x << ", " << r.y;
    }
}

// The driver's copy of the glyph atlas starts small and grows as glyphs reach further rows, within a
// frame too: every glyph still shows, the first ones of the frame as well as the last.
TEST_F(FrontendCanvas, GlyphsShowWhileTheAtlasTextureGrowsUnderThem) {
    const std::string line = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const pb::Rect first{0, 0, 100, 60}, last{200, 100, 200, 200};
    for (int frame = 0; frame < 2; ++frame) {
        draw_2d([&] {
            canvas_.text("A", first, {.px = 40, .color = {0, 1, 0, 1}, .wrap = false});
            // Off screen: glyphs of more and more sizes, until they take the atlas past several
            // steps (and leave room for the last).
            for (int px = 41; font_.rows_used() < 600; ++px)
                canvas_.text(line, {0, -400, 4000, 300}, {.px = static_cast<float>(px), .color = {0, 1, 0, 1}, .wrap = false});
            canvas_.text("A", last, {.px = 160, .color = {0, 1, 0, 1}, .wrap = false});
        });
        EXPECT_GT(count(first, 1, 128), 100) << "frame " << frame;
        EXPECT_GT(count(last, 1, 128), 2000) << "frame " << frame;
    }
}

}  // namespace

namespace {

// The player's LP_NUM_THREADS always wins, "0" (no raster threads) included; else one thread per
// usable CPU up to the cap, never none.
TEST(FrontendWindow, SoftwareRasterThreadsFollowTheCpusUpToTheCapUnlessThePlayerChose) {
    struct Case {
        const char* chosen;
        int cpus;
        std::optional<int> threads;
    };
    for (const Case& c : std::vector<Case>{{nullptr, 1, 1},
                                           {nullptr, 2, 2},
                                           {"", 3, 3},
                                           {nullptr, pb_frontend::most_raster_threads, pb_frontend::most_raster_threads},
                                           {nullptr, 64, pb_frontend::most_raster_threads},
                                           {nullptr, 0, 1},
                                           {"0", 64, std::nullopt},
                                           {"16", 2, std::nullopt}})
        EXPECT_EQ(pb_frontend::software_raster_threads(c.chosen, c.cpus), c.threads)
            << (c.chosen ? c.chosen : "unset") << " with " << c.cpus << " cpus";
}

}  // namespace

namespace {

// Round shapes get fewer sides the smaller they look, but never so few that the outline shows it:
// at the largest size on screen each mesh is used for, and at sizes between, the outline stays on
// average within half a pixel of a true circle's (a polygon of too few sides falls inside it).
TEST_F(FrontendRender, ARoundShapeStaysRoundAtEverySizeOnScreen) {
    std::string error;
    ASSERT_TRUE(game_->engine->load_file_now(PB_TEST_FIXTURES "/round_outline.json", &error)) << error;
    const float focal = h / 2.0f / std::tan(30.0f * 3.14159265f / 180.0f);  // pixels a unit covers at a unit away
    for (const char* shape : {"sphere", "cylinder"}) {
        pb::Renderer* r = obj("Round").renderer();
        r->shape = std::string(shape) == "sphere" ? pb::ShapeKind::sphere : pb::ShapeKind::cylinder;
        // A cylinder is seen end on: its outline is its round face.
        const bool sphere = r->shape == pb::ShapeKind::sphere;
        obj("Round").transform().set_rotation(pb::Quat::euler({sphere ? 0.0f : 90.0f, 0, 0}));
        // Radii as the renderer reckons them (at the shape's nearest point, half a unit nearer than
        // its middle), 6% apart from 3 to 150 pixels: wherever a mesh is used, and just before the
        // next takes over.
        for (float reckoned_px = 3; reckoned_px < 150; reckoned_px *= 1.06f) {
            const float R = 0.5f, d = focal * R / reckoned_px + 0.5f;
            // The true outline: a sphere's touches it nearer than its middle, a cylinder's is its near end.
            const float radius_px = sphere ? focal * R / std::sqrt(d * d - R * R) : focal * R / (d - 0.5f);
            obj("Round").transform().set_position({0, 0, d});
            game_->engine->frame(1.0f / 60);
            draw();
            int inside = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const Rgb c = at(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                    if (c.r > c.g + 20) ++inside;  // the sky has less red than green, the shape more, lit or not
                }
            const float circle = 3.14159265f * radius_px * radius_px;
            const float inset = (circle - static_cast<float>(inside)) / (2 * 3.14159265f * radius_px);
            EXPECT_LT(inset, 0.5f) << shape << " of radius " << radius_px << " px covers " << inside << " pixels of "
                                   << circle;
            EXPECT_GT(inset, -1.0f) << shape << " of radius " << radius_px << " px covers " << inside << " pixels";
        }
    }
}

}  // namespace

namespace {

// The same green, declared grass and declared cloth: the grass shows its mown stripes (bands 3 m
// deep), the cloth none. The league-1 keeper's shirt is that green and that cloth.
TEST_F(FrontendRender, ASurfaceIsDrawnAsItsMaterialSaysNotAsItsColourLooks) {
    std::string error;
    ASSERT_TRUE(game_->engine->load_file_now(PB_TEST_FIXTURES "/materials.json", &error)) << error;
    game_->engine->frame(1.0f / 60);
    draw();
    const Rgb grass_a = seen({-3, 0.5f, 1.5f}), grass_b = seen({-3, 0.5f, 4.5f});
    const Rgb cloth_a = seen({3, 0.5f, 1.5f}), cloth_b = seen({3, 0.5f, 4.5f});
    EXPECT_GT(grass_a.g, grass_a.r + 40) << grass_a;
    EXPECT_GT(cloth_a.g, cloth_a.r + 40) << cloth_a;
    EXPECT_GE(grass_a.distance(grass_b), 12) << grass_a << " " << grass_b << ": the stripes";
    EXPECT_LE(cloth_a.distance(cloth_b), 4) << cloth_a << " " << cloth_b << ": cloth has none";
}

// A wall between the follow camera and the runner: the view comes in front of it, on the runner's
// side; with the wall gone it goes back to the camera over a few frames. The camera object itself
// never moves for it.
TEST_F(FrontendRender, TheFollowViewComesInFrontOfAWallBetweenItAndTheRunner) {
    std::string error;
    ASSERT_TRUE(game_->engine->load_file_now(PB_TEST_FIXTURES "/clear_view.json", &error)) << error;
    game_->engine->frame(1.0f / 60);
    const pb::Vec3 camera = obj("FollowCamera").transform().position(), runner = obj("Runner").transform().position();
    draw(1.0f / 60);  // the first draw learns where the solids stand
    draw(1.0f / 60);
    const pb::Vec3 view = renderer_.scene().last_view()->position;
    const float wall_face = obj("Wall").transform().position().z + 0.5f;
    EXPECT_GT(view.z, wall_face) << "the view stands nearer the runner than the wall";
    EXPECT_LT((view - runner).length(), (camera - runner).length());
    EXPECT_EQ(obj("FollowCamera").transform().position(), camera);
    // The runner shows in the middle of the view, not the wall's brown.
    const Rgb middle = seen(runner);
    EXPECT_GT(middle.r, 150) << middle;
    EXPECT_LT(std::abs(middle.r - middle.b), 30) << middle;
    obj("Wall").set_active(false);
    for (int i = 0; i < 120; ++i) draw(1.0f / 30);
    EXPECT_LT((renderer_.scene().last_view()->position - camera).length(), 0.05f);
}

// A whole shipped solution played while every frame is drawn: figures running, the keeper's dive,
// the crowd and the goal moment all happen, and the run ends in the state its .hash file keeps.
TEST_F(FrontendRender, DrawingEveryFrameOfAShippedSolutionLeavesItsStateHashAsItIs) {
    const std::string scripts = std::string(PB_SOURCE_ASSETS) + "/scripts/";
    std::string expected;
    {
        std::ifstream hash(scripts + "level11_complete.hash");
        std::string word;
        while (hash >> word)
            if (word == "state-hash") hash >> expected;
    }
    ASSERT_EQ(expected.size(), 16u);
    std::string error;
    auto script = pb_host::Script::parse_file(scripts + "level11_complete.txt", &error);
    ASSERT_TRUE(script) << error;
    game_.reset();
    pb_game::reset_statics_for_tests();
    game_ = pb_host::make_game({}, &error);
    ASSERT_TRUE(game_) << error;
    // As the headless runner plays it: its services, its start.
    for (const auto& [key, value] : script->prefs) game_->prefs->set_int(key, value);
    pb_host::SimServices services(*game_, {});
    ASSERT_TRUE(services.prepare(&error)) << error;
    ASSERT_TRUE(game_->engine->load_now(11, &error)) << error;  // the scene its .hash file names
    pb_host::start_like(*game_->engine, *script);
    const double dt = script->dt.value_or(1.0 / 60);
    pb_host::Host host(*game_, dt, {[&](double d) { return services.waiting(d); }, [&] { services.pump(); },
                                    [&] { services.after_frame(); }});
    host.play(std::move(*script));
    float deepest_dive = 0;
    std::size_t most_spectators = 0;
    bool moment = false;
    for (int f = 0; f < 4000; ++f) {
        const pb_host::FrameResult r = host.frame();
        if (r.script_ended) break;
        if (!r.ran) continue;
        renderer_.draw(*game_->engine, {}, {}, w, h, static_cast<float>(dt));
        const pb_frontend::SceneRenderer& scene = renderer_.scene();
        most_spectators = std::max(most_spectators, scene.spectators_drawn());
        const pb::GameObject* keeper = game_->engine->find_any("KaleciFigur", true);
        const pb::GameObject* confetti = game_->engine->find_any("GolKonfeti", true);
        if (const auto dive = keeper ? scene.figures().dive_of(*keeper) : std::nullopt) deepest_dive = std::max(deepest_dive, *dive);
        moment |= confetti && confetti->active_in_hierarchy() && scene.animating();
    }
    EXPECT_GT(most_spectators, 100u);
    EXPECT_GT(deepest_dive, 0.5f) << "the keeper dives at the shot";
    EXPECT_TRUE(moment) << "the goal moment was drawn";
    EXPECT_EQ(pb_host::state_hash_text(pb_host::state_hash(*game_)), expected);
}

}  // namespace

namespace {

// An opaque box is drawn from the three faces the eye can see, turned to it: from every side, at
// every turn and with a mirrored size it covers what the same box covers drawn whole (see-through,
// every face of it). A face turned the wrong way or folded while in sight leaves a hole.
TEST_F(FrontendRender, AnOpaqueBoxCoversWhatTheWholeBoxCoversFromEverySide) {
    std::string error;
    ASSERT_TRUE(game_->engine->load_file_now(PB_TEST_FIXTURES "/round_outline.json", &error)) << error;
    pb::Renderer* r = obj("Round").renderer();
    r->shape = pb::ShapeKind::box;
    struct Case {
        pb::Vec3 turn, scale;
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 1, 1}},       {{0, 180, 0}, {1, 1, 1}},    {{0, 40, 0}, {1, 1, 1}},
        {{0, -130, 0}, {1, 1, 1}},    {{35, 45, 0}, {1, 1, 1}},    {{-35, 225, 0}, {1, 1, 1}},
        {{70, -20, 30}, {1, 1, 1}},   {{-120, 10, 80}, {1, 1, 1}}, {{35, 45, 0}, {-1, 1, 1}},
        {{20, 160, -40}, {1, -1, -1}}, {{90, 0, 0}, {1, 1, 1}},    {{10, 0, 0}, {3, 0.3f, 1}},
    };
    auto covered = [&] {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Rgb c = at(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                if (c.r > c.g + 20) ++n;  // the box is red, the background blue
            }
        return n;
    };
    for (const Case& c : cases) {
        obj("Round").transform().set_position({0.3f, -0.2f, 4});
        obj("Round").transform().set_rotation(pb::Quat::euler(c.turn));
        obj("Round").transform().set_local_scale(c.scale);
        r->size = {1.4f, 0.9f, 1.1f};
        r->color = {1, 0.12f, 0.12f, 1};
        game_->engine->frame(1.0f / 60);
        draw();
        const int opaque = covered();
        r->color.a = 0.99f;
        draw();
        const int whole = covered();
        EXPECT_GT(whole, 2000) << c.turn.x << " " << c.turn.y << " " << c.turn.z;
        EXPECT_NEAR(opaque, whole, 4 + whole / 200) << "turned " << c.turn.x << " " << c.turn.y << " " << c.turn.z
                                                    << ", scaled " << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }
}

TEST_F(FrontendRender, TheGroundUnderACourseIsShadedOnlyWhereNothingStandsInFrontOfIt) {
    std::string error;
    ASSERT_TRUE(game_->engine->load_file_now(PB_TEST_FIXTURES "/backdrop.json", &error)) << error;
    // Occlusion queries, which the game itself never asks for.
    const auto gen_queries = reinterpret_cast<PFNGLGENQUERIESPROC>(SDL_GL_GetProcAddress("glGenQueries"));
    const auto delete_queries = reinterpret_cast<PFNGLDELETEQUERIESPROC>(SDL_GL_GetProcAddress("glDeleteQueries"));
    const auto begin_query = reinterpret_cast<PFNGLBEGINQUERYPROC>(SDL_GL_GetProcAddress("glBeginQuery"));
    const auto end_query = reinterpret_cast<PFNGLENDQUERYPROC>(SDL_GL_GetProcAddress("glEndQuery"));
    const auto query_result = reinterpret_cast<PFNGLGETQUERYOBJECTUIVPROC>(SDL_GL_GetProcAddress("glGetQueryObjectuiv"));
    ASSERT_TRUE(gen_queries && delete_queries && begin_query && end_query && query_result);
    GLuint query = 0;
    gen_queries(1, &query);
    // Pixels written by a frame; each is written once when nothing hidden is shaded first.
    auto written = [&] {
        begin_query(GL_SAMPLES_PASSED, query);
        draw();
        end_query(GL_SAMPLES_PASSED);
        GLuint n = 0;
        query_result(query, GL_QUERY_RESULT, &n);
        return n;
    };
    obj("Block").set_active(false);
    game_->engine->frame(1.0f / 60);
    const GLuint bare = written();
    obj("Block").set_active(true);
    game_->engine->frame(1.0f / 60);
    const GLuint with_block = written();
    const Rgb block = seen({0, -0.5f, 7});
    EXPECT_GT(block.r, block.g + 60) << block;  // it stands on the ground, in front of it
    EXPECT_GT(bare, static_cast<GLuint>(w * h / 3));
    EXPECT_EQ(with_block, bare) << "the ground was shaded behind the block";

    // Drawn after the rest, a backdrop still hides what lies behind it.
    obj("Screen").set_active(true);
    game_->engine->frame(1.0f / 60);
    draw();
    const Rgb screen = seen({0, 6, 59});
    obj("Behind").set_active(true);
    game_->engine->frame(1.0f / 60);
    draw();
    const Rgb hiding = seen({0, 6, 59});
    EXPECT_EQ(hiding.distance(screen), 0) << hiding << " where the backdrop alone is " << screen;
    const Rgb block_again = seen({0, -0.5f, 7});
    EXPECT_GT(block_again.r, block_again.g + 60) << block_again;
    delete_queries(1, &query);
}

}  // namespace
