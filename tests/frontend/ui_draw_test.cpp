// Button looks: every button of every shipped scene reads on the pitch when it works, its label
// reads on it, and a button that does not work looks plainly different.
#include <gtest/gtest.h>

#include <string>

#include "host/make_game.h"
#include "frontend/ui_draw.h"

namespace {

using pb_frontend::button_look;
using pb_frontend::contrast;
using pb_frontend::over;
using pb_frontend::pitch_colour;

// Checks the colours that the button and label functions return, by contrast and luminance and not
// by comparing pictures. One shared check takes a button's base colour through its working, locked
// and pressed looks; a fixed table feeds it known colours, and a walk over the catalogue feeds it
// the image colour of the buttons in each scene. Translucent colours are first laid over the
// pitch, since that blend is what the player sees.
pb::Color hex(unsigned rgba) {
    // Red is the top byte and alpha the lowest: 0x43a047dd gives 67, 160, 71 and 221, or about
    // 0.26, 0.63, 0.28 and 0.87.
    return {static_cast<float>((rgba >> 24) & 255) / 255, static_cast<float>((rgba >> 16) & 255) / 255,
            static_cast<float>((rgba >> 8) & 255) / 255, static_cast<float>(rgba & 255) / 255};
}

void expect_readable(pb::Color base, const std::string& what) {
    SCOPED_TRACE(what);
    const pb::Color on = button_look(base, true, false), off = button_look(base, false, false);
    EXPECT_GE(on.a, pb_frontend::min_button_alpha) << "a working button is not see-through";
    EXPECT_GE(contrast(over(on, pitch_colour), pitch_colour), pb_frontend::min_button_contrast);
    EXPECT_GE(contrast(over(pb_frontend::button_ring, pitch_colour), pitch_colour), pb_frontend::min_ring_contrast);
    EXPECT_TRUE(off.r == off.g && off.g == off.b) << "a button that does not work is grey";
    EXPECT_GE(off.a, 0.99f) << "and solid: what lies behind a locked button does not show through its label";
    const pb::Color pressed = button_look(base, true, true);
    EXPECT_LT(pb_frontend::luminance(pressed), pb_frontend::luminance(on)) << "pressing darkens";
}

TEST(ButtonLook, ColoursThatMeltIntoThePitchAreMovedOffItAndOthersAreLeftAlone) {
    struct Row {
        const char* what;
        unsigned colour;
        // Covers red, green and blue only; the look may still have another alpha than the base.
        bool changes;  // the hue's own colour is kept when it already stands off the pitch
    };
    const Row rows[] = {
        {"the green shot button", 0x43a047dd, true},
        {"a button in the pitch's own green", 0x3f9b42ff, true},
        {"the see-through white steering buttons", 0xffffff55, false},
        {"the navy pause button", 0x1f2a44dd, false},
        {"the orange jump button", 0xffb300cc, false},
    };
    for (const Row& row : rows) {
        const pb::Color base = hex(row.colour);
        expect_readable(base, row.what);
        const pb::Color on = button_look(base, true, false);
        // Compared exactly, so a colour that is to be left alone must come through without even a
        // rounding difference.
        EXPECT_EQ(on.r != base.r || on.g != base.g || on.b != base.b, row.changes) << row.what;
    }
}

TEST(ButtonLook, EveryButtonOfEveryShippedSceneAndItsLabelRead) {
    std::string why;
    auto game = pb_host::make_game({}, &why);
    ASSERT_TRUE(game) << why;
    const auto catalogue = game->engine->catalogue();
    ASSERT_FALSE(catalogue.empty());
    int buttons = 0, labels = 0;
    for (const auto& [index, file] : catalogue) {
        ASSERT_TRUE(game->engine->load_now(index, &why)) << why;
        for (const auto& o : game->engine->objects()) {
            const pb::Button* b = o->button();
            const pb::Image* img = o->image();
            // An image this faint is as good as invisible and has no look to judge: alpha 12 of
            // 255 is 0.047 and is skipped, 13 is 0.051 and is checked.
            if (!b || !img || img->color.a < 0.05f) continue;
            const std::string where = file.filename().string() + ": " + o->name();
            expect_readable(img->color, where);
            ++buttons;
            const pb::Color seen = over(button_look(img->color, true, false), pitch_colour);
            for (const auto& t : game->engine->objects()) {
                const pb::Text* text = t->text();
                if (!text || text->text.empty()) continue;
                // Climbs from the text towards the root until it meets this button. Text on the
                // button object itself counts at once; running out of parents leaves null, and the
                // text belongs elsewhere.
                const pb::Transform* p = &t->transform();
                while (p && &p->object() != o.get()) p = p->parent();
                if (!p) continue;
                const pb::Color label = pb_frontend::label_look(text->color, button_look(img->color, true, false));
                EXPECT_GE(contrast(over(label, seen), seen), pb_frontend::min_label_contrast) << where << " / " << t->name();
                ++labels;
            }
        }
    }
    // Keeps the test from passing merely because the filters above let nothing through.
    EXPECT_GT(buttons, 5);
    EXPECT_GT(labels, 5);
}

}  // namespace
