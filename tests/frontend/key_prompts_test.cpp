// Texts name the keys the player has: a rebind of Jump or of Up changes both the hint the player
// reads and the key the game hears; with a pad in hand the texts name its buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/catalogue.h"
#include "engine/settings_file.h"
#include "frontend/input_map.h"
#include "frontend/ui_draw.h"
#include "host/key_prompts.h"
#include "support/test_support.h"

namespace {

using pb::Binding;
using pb::Key;
using pb_host::InputDevice;

const pb_engine::Catalogue& english() {
    static const auto catalogues = [] {
        std::vector<std::string> errors;
        return pb_engine::Catalogues::load_dir(std::filesystem::path(PB_SOURCE_ASSETS) / "lang", &errors);
    }();
    return *catalogues.find("en");
}

TEST(KeyPrompts, EachBindingIsNamedByItsKeyOrItsPadButton) {
    pb::SettingsValues v;
    struct Case {
        const char* text;
        InputDevice device;
        const pb_engine::Catalogue* catalogue;
        const char* shown;
    };
    const Case cases[] = {
        {"{jump}: zıpla, {shoot}: şut", InputDevice::keyboard, nullptr, "Boşluk: zıpla, K: şut"},
        {"{jump}: jump", InputDevice::keyboard, &english(), "Space: jump"},
        {"{steer_left} {steer_right} {move_up} {move_down} {pause}", InputDevice::keyboard, nullptr, "◀ ▶ ▲ ▼ Esc"},
        {"{jump} / {shoot} / {pause}", InputDevice::pad, &english(), "A / B / Start"},
        {"{move_up} {steer_left}", InputDevice::pad, &english(), "Stick ▲ ◀"},
        {"{0} {jump {nope} {jump}}", InputDevice::keyboard, nullptr, "{0} {jump {nope} Boşluk}"},  // only whole names
    };
    for (const Case& c : cases)
        EXPECT_EQ(pb_host::fill_key_prompts(c.text, pb_host::key_prompts(v, c.device, c.catalogue)), c.shown) << c.text;
}

TEST(KeyPrompts, ARebindOfJumpAndOfUpChangesTheHintAndTheKeyTheGameHears) {
    pb_engine::SettingsFile settings;
    settings.capture_key(Binding::jump);
    settings.bind_captured(Key::j);
    settings.capture_key(Binding::move_up);
    settings.bind_captured(Key::i);
    const pb::SettingsValues& v = settings.values();

    // What the tutorial's hints and the run controls say, drawn as the window draws them.
    pb_test::TestWorld w;
    std::string error;
    ASSERT_TRUE(w.engine->load_now(19, &error)) << error;
    const pb_host::KeyPrompts keyboard = pb_host::key_prompts(v, InputDevice::keyboard, &english());
    auto shown = [&](const char* object, const pb_host::KeyPrompts& p) {
        const pb::Text* t = w.obj(object).text() ? w.obj(object).text() : w.obj(object).text_in_children();
        return pb_frontend::displayed_text(t->text, &english(), &p);
    };
    EXPECT_EQ(shown("ipucu_zipla", keyboard), "Red wall! Jump over it with Jump or J");
    EXPECT_EQ(shown("ipucu_kos", keyboard), "Run with ▶ · slide sideways with I ▼");
    EXPECT_EQ(shown("JumpButton", keyboard), "Jump\nJ");
    const pb_host::KeyPrompts defaults = pb_host::key_prompts({}, InputDevice::keyboard, &english());
    EXPECT_EQ(shown("ipucu_zipla", defaults), "Red wall! Jump over it with Jump or Space");
    const pb_host::KeyPrompts pad = pb_host::key_prompts(v, InputDevice::pad, &english());
    EXPECT_EQ(shown("ipucu_zipla", pad), "Red wall! Jump over it with Jump or A");

    // And what the game hears: J arrives as the jump key, I as Up, which moves along "Vertical".
    EXPECT_EQ(pb_frontend::bound_key(v.keys, Key::j), Key::space);
    EXPECT_EQ(pb_frontend::bound_key(v.keys, Key::i), Key::up);
    EXPECT_EQ(pb_frontend::bound_key(v.keys, Key::space), Key::space) << "a freed key is itself";
    w.engine->key(pb_frontend::bound_key(v.keys, Key::i), true);
    EXPECT_FLOAT_EQ(w.engine->input().axis("Vertical"), 1.0f);
}

TEST(KeyPrompts, ASettingsFileFromBeforeUpAndDownCouldBeBoundStillReads) {
    // Jump had been put on Up: the new Up binding takes the key jump had by default.
    const auto v = pb_engine::SettingsFile::parse(R"({"keys": {"jump": "Up", "steer_left": "Q"}})", nullptr);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->keys[static_cast<std::size_t>(Binding::jump)], Key::up);
    EXPECT_EQ(v->keys[static_cast<std::size_t>(Binding::move_up)], Key::space);
    EXPECT_EQ(v->keys[static_cast<std::size_t>(Binding::move_down)], Key::down);
    const auto same = pb_engine::SettingsFile::parse(R"({"keys": {"jump": "I", "move_up": "I"}})", nullptr);
    EXPECT_FALSE(same) << "two bindings named on one key are still refused";
}

}  // namespace
