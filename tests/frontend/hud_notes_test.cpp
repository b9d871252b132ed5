// The window's notices and frame-time readout never cover what the scene shows, in the shipped
// scenes at the moments a notice is likely (start, the shot, out of health, level complete) and
// at landscape, 4:3 and portrait sizes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/make_game.h"
#include "host/script.h"
#include "frontend/font.h"
#include "frontend/frame_renderer.h"
#include "frontend/hud_notes.h"
#include "frontend/ui_layout.h"

namespace {

using pb_frontend::NoteBox;

// Loads the default font once and measures text with it. The constructor throws when the font
// can't be loaded, so a missing font fails the test at once instead of giving widths nobody can
// trust.
struct Measured {
    pb_frontend::Font font;
    Measured() {
        std::string why;
        if (!font.load(pb_frontend::default_font_path, &why)) throw std::runtime_error(why);
    }
    // The returned function captures `this`, so a Measured must outlive every measure taken from
    // it; each test keeps one as a local for its whole body.
    pb_frontend::TextMeasure measure() {
        return [this](std::string_view text, float px) {
            float w = 0;
            // Sizes are rounded to whole pixels and kept at 1 or more: 17.6 becomes 18, and 0.2
            // becomes 1 rather than 0. The width of a text of several lines is that of its widest
            // line.
            for (const auto& line : pb_frontend::layout_text(font, text, std::max(1, static_cast<int>(px + 0.5f)), 0))
                w = std::max(w, line.width);
            return w;
        };
    }
};

// The order matters: the tests show the first n of these and take the last one shown as the
// newest. The first is expected to fit whole in a level, and the second is long enough to need
// cutting.
const std::vector<std::string> notices = {
    "Screenshot saved: pitchburst-20261224-081500.png",
    "Progress could not be saved: database or disk is full (/home/player/.local/share/pitchburst/prefs.sqlite)",
    "The saved game was damaged; what could be read was kept",
};
const std::string readout = "16.7 ms  60 fps  (busy 3.2 ms)";

struct Size {
    int w, h;
};
const Size sizes[] = {{1280, 720}, {800, 600}, {720, 1280}, {1920, 1080}};

// Holds plain pointers, so the strings behind `what` and `script` must live as long as the Moment
// does.
struct Moment {
    const char* what;
    int scene;
    const char* script;  // under assets/scripts; null: the first frames only
    double seconds;      // how long to play it
};
// The level's moments; every other scene is looked at two seconds after it opens.
const Moment level_moments[] = {
    {"level start, the banner up", 3, nullptr, 2},
    {"running, the miss marker up", 3, "level03_complete.txt", 6},
    {"out of health, the panel up", 3, "level03_out_of_health.txt", 60},
    {"level complete, the replay button up", 3, "level03_complete.txt", 60},
    {"fallen, the training-failed panel up", 3, "level03_fall.txt", 60},
};

// Lists the hand-picked moments of scene 3 first, then one entry for each other scene in the
// catalogue, so a newly added scene is checked without editing this test.
std::vector<Moment> moments() {
    std::vector<Moment> all(std::begin(level_moments), std::end(level_moments));
    // Static because the Moments returned point into these strings. A second call clears them,
    // which leaves the `what` of an earlier result dangling.
    static std::vector<std::string> names;
    auto game = pb_host::make_game({});
    names.clear();
    // Without this, growing the vector could move short strings, whose characters may sit inside
    // the string object, and break the pointers already taken.
    names.reserve(game->engine->catalogue().size());
    for (const auto& [index, file] : game->engine->catalogue()) {
        if (index == 3) continue;
        names.push_back(file.filename().string());
        all.push_back({names.back().c_str(), index, nullptr, 2});
    }
    return all;
}

// Plays until the time is up, the script ends or a scripted run freezes. An ASSERT in here returns
// only from this function, so the caller carries on after a script that fails to parse.
void play(pb_host::Game& game, const Moment& m) {
    std::optional<pb_host::ScriptPlayer> player;
    if (m.script) {
        std::string why;
        auto script = pb_host::Script::parse_file(pb_host::assets_dir() / "scripts" / m.script, &why);
        ASSERT_TRUE(script) << why;
        player.emplace(std::move(*script));
    }
    const double dt = 1.0 / 60;
    // At least three frames run however short the moment is; with 2 seconds it is about 120 frames
    // of 1/60 s.
    for (int f = 0; f < 3 || f * dt < m.seconds; ++f) {
        // Input goes in before the services and the frame, so that frame already sees it.
        if (player && !player->apply(*game.engine, f * dt)) break;
        pb_host::pump_services(game);
        game.engine->frame(static_cast<float>(dt));
        // A time scale of zero ends a scripted run early, with the scene left as that frame made
        // it. Unscripted scenes play on, since a menu may stand at zero.
        if (m.script && game.engine->time_scale() == 0) break;
    }
}

// Every moment gets a game of its own, and every window size then lays out that same frozen state
// again with 0, 1, 2 and 3 notices.
TEST(HudNotes, NoNoticeOrReadoutCoversAHudElement) {
    Measured text;
    for (const Moment& m : moments()) {
        SCOPED_TRACE(m.what);
        std::string why;
        auto game = pb_host::make_game({}, &why);
        ASSERT_TRUE(game) << why;
        if (!game->engine->catalogue().count(m.scene)) continue;
        ASSERT_TRUE(game->engine->load_now(m.scene, &why)) << why;
        play(*game, m);
        // Guards the check itself: were no banner up in the level, keeping clear of it would prove
        // nothing.
        if (m.scene == 3) {
            ASSERT_FALSE(pb_frontend::describe_overlay(*game->services, 1280, 720).banners.empty());
        }
        for (const Size& size : sizes) {
            SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
            const auto w = static_cast<float>(size.w), h = static_cast<float>(size.h);
            const auto items = pb_frontend::layout_ui(game->engine->objects(), w, h);
            const auto overlay = pb_frontend::describe_overlay(*game->services, w, h);
            const auto hud = pb_frontend::hud_elements(items, overlay);
            ASSERT_FALSE(hud.empty());
            // n = 0 leaves the readout alone on the screen; n = 3 shows every notice.
            for (std::size_t n = 0; n <= notices.size(); ++n) {
                const std::vector<std::string> shown(notices.begin(), notices.begin() + static_cast<std::ptrdiff_t>(n));
                const auto boxes =
                    pb_frontend::place_notes(readout, shown, {.width = w, .height = h, .keep_clear = hud}, text.measure());
                // A level keeps room for all of them; a crowded menu may let the oldest give way.
                if (m.scene == 3) {
                    ASSERT_EQ(boxes.size(), 1 + n) << "every notice finds room";
                }
                // The readout comes first and the notices follow with the newest last, which is
                // what boxes[0] and boxes.back() rely on below.
                ASSERT_GE(boxes.size(), n ? 2u : 1u) << "the readout and the newest notice always find room";
                EXPECT_TRUE(boxes[0].readout);
                if (n >= 1) {
                    // Only the first ten characters are compared, because a long notice may have
                    // been cut to fit.
                    EXPECT_EQ(boxes.back().text.substr(0, 10), shown.back().substr(0, 10)) << "the newest is shown";
                }
                if (n == 1 && m.scene == 3) {
                    EXPECT_EQ(boxes[1].text, notices[0]) << "a screenshot's notice shows whole";
                }
                for (const NoteBox& b : boxes) {
                    EXPECT_GE(b.rect.x, 0);
                    EXPECT_GE(b.rect.y, 0);
                    EXPECT_LE(b.rect.x + b.rect.w, w);
                    EXPECT_LE(b.rect.y + b.rect.h, h);
                    EXPECT_LE(text.measure()(b.text, b.px), b.rect.w) << b.text;
                    for (const pb::Rect& r : hud)
                        EXPECT_FALSE(pb_frontend::overlaps(b.rect, r))
                            << "\"" << b.text << "\" at (" << b.rect.x << ", " << b.rect.y << ", " << b.rect.w << "x"
                            << b.rect.h << ") covers (" << r.x << ", " << r.y << ", " << r.w << "x" << r.h << ")";
                }
                for (std::size_t i = 0; i < boxes.size(); ++i)
                    for (std::size_t j = i + 1; j < boxes.size(); ++j) EXPECT_FALSE(pb_frontend::overlaps(boxes[i].rect, boxes[j].rect));
            }
        }
    }
}

// Rectangles here have y growing upward: {0, 560, 500, 160} reaches from 560 to 720, the top edge
// of a 720 high screen.
TEST(HudNotes, NotesSitInTheCornerNearestToWhichTheyFit) {
    Measured text;
    const float w = 1280, h = 720;
    struct Row {
        const char* what;
        std::vector<pb::Rect> hud;
        bool left, top;
    };
    const Row rows[] = {
        {"an empty screen: top left", {}, true, true},
        {"the top left taken: top right", {{0, 560, 500, 160}}, false, true},
        {"both top corners taken: bottom left", {{0, 560, 1280, 160}}, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const pb_frontend::NoteScreen screen{.width = w, .height = h, .keep_clear = row.hud};
        // An empty readout gets no box, so the single notice is the only result.
        const auto boxes = pb_frontend::place_notes("", {"Screenshot saved: x.png"}, screen, text.measure());
        ASSERT_EQ(boxes.size(), 1u);
        const pb::Rect r = boxes[0].rect;
        // The side is judged by the box's centre, so the exact margin may change without touching
        // the rows.
        EXPECT_EQ(r.x + r.w / 2 < w / 2, row.left);
        EXPECT_EQ(r.y + r.h / 2 > h / 2, row.top);
        EXPECT_LT(std::min(r.x, w - r.x - r.w), 40) << "hugs its side";
    }
}

TEST(HudNotes, ALongNoticeIsCutToTheScreenAndAShortOneIsLeftWhole) {
    Measured text;
    const auto measure = text.measure();
    EXPECT_EQ(pb_frontend::fit_text("Screenshot saved: a.png", 1000, 18, measure), "Screenshot saved: a.png");
    const std::string cut = pb_frontend::fit_text(notices[1], 200, 18, measure);
    EXPECT_LE(measure(cut, 18), 200);
    // The ellipsis takes several bytes in UTF-8, so its length is taken from the string and not
    // assumed to be 1.
    EXPECT_EQ(cut.rfind("…"), cut.size() - std::string("…").size());
    EXPECT_EQ(notices[1].rfind(cut.substr(0, cut.size() - std::string("…").size()), 0), 0u) << "the start is kept";
    // Nearly all these letters take two bytes, so a cut made by byte count could split one.
    const std::string turkish = pb_frontend::fit_text("İlerleme kaydedilemedi: ğüşıöç ğüşıöç ğüşıöç", 120, 18, measure);
    EXPECT_EQ(pb_frontend::decode_utf8(turkish).back(), U'…') << "cut between characters, never inside one";
    for (char32_t c : pb_frontend::decode_utf8(turkish)) EXPECT_NE(c, U'\uFFFD');
}

}  // namespace
