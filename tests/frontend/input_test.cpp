// Pointer, key and gamepad input onto the game's buttons and keys.
#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include "frontend/input_map.h"
#include "frontend/ui_layout.h"
#include "support/test_support.h"

namespace {

// Shared by every Recorder, because the world creates those objects itself and the tests hold no
// pointer to them. SetUp empties it for each test.
std::vector<std::string> journal;

// Writes the name of the object it sits on, not of the button that called it, so a press on Go is
// recorded as "Rec:down".
class Recorder : public pb::Behaviour {
public:
    void down() { journal.push_back(object().name() + ":down"); }
    void up() { journal.push_back(object().name() + ":up"); }
};

// GoLabel stretches over Go, so a press at Go's centre also lands on a text that has no button of
// its own. Locked is wired to the same two actions as Go, so an empty journal after pressing it
// can only come from `interactable` being false.
constexpr const char* scene = R"({"name": "input", "objects": [
    {"name": "Rec", "components": [{"type": "Recorder"}]},
    {"name": "Go", "ui": {"anchor": [0, 0], "offset": [100, 100], "size": [120, 120]}, "image": {},
     "button": {"keys": ["Right", "D"], "on_press": ["Rec.Recorder.down"], "on_release": ["Rec.Recorder.up"]},
     "children": [{"name": "GoLabel", "ui": {"stretch": true}, "text": {"text": "▶"}}]},
    {"name": "Locked", "ui": {"anchor": [1, 0], "offset": [-100, 100], "size": [120, 120]}, "image": {},
     "button": {"interactable": false, "keys": ["J"], "on_press": ["Rec.Recorder.down"], "on_release": ["Rec.Recorder.up"]}}
]})";

class FrontendInput : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        // The type must be registered before the scene is loaded, as the scene names it and its
        // actions.
        world.registry.add<Recorder>("Recorder").action("down", &Recorder::down).action("up", &Recorder::up);
        world.load_json(scene);
        world.frames(1);
    }
    // Computed afresh on each call, so a test that moves or hides an element gets the new layout
    // only by calling this again.
    std::vector<pb_frontend::UiItem> layout() { return pb_frontend::layout_ui(world.engine->objects(), w, h); }
    // Uses the same w and h as layout(), so the point and the items a press is tested against
    // agree.
    std::pair<float, float> centre_of(const char* name) {
        const pb::Rect r = pb_frontend::element_rect(world.obj(name), w, h);
        return {r.x + r.w / 2, r.y + r.h / 2};
    }

    float w = 1280, h = 720;
    pb_test::TestWorld world{false};
    pb_frontend::PointerRouter router;
};

TEST_F(FrontendInput, APointerPressOnAButtonRunsItsPressAndItsReleaseTheRelease) {
    auto [x, y] = centre_of("Go");
    ASSERT_TRUE(router.down(*world.engine, 1, layout(), x, y));
    EXPECT_EQ(journal, (std::vector<std::string>{"Rec:down"}));
    EXPECT_TRUE(world.obj("Go").button()->pressed());
    // A release carries only the pointer's id and no position; the router remembers which button
    // that id pressed.
    ASSERT_TRUE(router.up(*world.engine, 1));
    EXPECT_EQ(journal, (std::vector<std::string>{"Rec:down", "Rec:up"}));
    EXPECT_FALSE(world.obj("Go").button()->pressed());
}

TEST_F(FrontendInput, TheReleaseGoesToThePressedButtonWhateverTheLayoutBecame) {
    auto [x, y] = centre_of("Go");
    ASSERT_TRUE(router.down(*world.engine, 7, layout(), x, y));
    // Each pointer is tracked by its own id: 8 hits nothing and is refused, while 7 keeps its hold
    // on Go.
    EXPECT_FALSE(router.down(*world.engine, 8, layout(), 640, 360));  // a second finger on nothing
    world.obj("Go").ui()->offset_x = 900;                            // the button moves away
    // Pointer 8 holds nothing, so its release reports false and must not let go of the button held
    // by 7.
    EXPECT_FALSE(router.up(*world.engine, 8));
    EXPECT_TRUE(router.up(*world.engine, 7));
    EXPECT_EQ(journal, (std::vector<std::string>{"Rec:down", "Rec:up"}));
}

TEST_F(FrontendInput, ANonInteractableButtonIgnoresPressAndRelease) {
    auto [x, y] = centre_of("Locked");
    EXPECT_FALSE(router.down(*world.engine, 1, layout(), x, y));
    EXPECT_FALSE(router.up(*world.engine, 1));
    // The shortcut key takes another path than the pointer, through the engine and not the router,
    // and has to respect `interactable` as well.
    world.engine->key(pb::Key::j, true);
    world.engine->key(pb::Key::j, false);
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(world.obj("Locked").button()->pressed());
}

TEST_F(FrontendInput, KeyShortcutsDriveTheSameBindingsAsThePointer) {
    // Both keys listed for Go are run through the whole chain: SDL keycode, game key, button
    // binding. The journal is emptied each round so each key must give its own press and release.
    for (std::int32_t code : {SDLK_RIGHT, SDLK_d}) {
        journal.clear();
        const auto key = pb_frontend::key_for_keycode(code);
        ASSERT_TRUE(key.has_value());
        world.engine->key(*key, true);
        EXPECT_TRUE(world.obj("Go").button()->pressed());
        world.engine->key(*key, false);
        EXPECT_EQ(journal, (std::vector<std::string>{"Rec:down", "Rec:up"})) << code;
    }
}

TEST_F(FrontendInput, AReleaseAfterTheSceneWentAwayIsDropped) {
    auto [x, y] = centre_of("Go");
    ASSERT_TRUE(router.down(*world.engine, 1, layout(), x, y));
    // Loading replaces the scene while pointer 1 still holds Go. The router must notice that the
    // button is gone instead of following it, so no "Rec:up" is recorded.
    world.load_json(R"({"name": "next", "objects": [{"name": "Other"}]})");
    EXPECT_FALSE(router.up(*world.engine, 1));
    EXPECT_EQ(journal, (std::vector<std::string>{"Rec:down"}));
}

// A keycode the game has no use for gives an empty optional, not some default key. Return and the
// keypad's Enter both arrive as the same game key.
TEST(FrontendKeyMap, EveryGameKeyHasItsKeycodeAndOthersAreIgnored) {
    struct Case {
        std::int32_t code;
        std::optional<pb::Key> key;
    } cases[] = {
        {SDLK_a, pb::Key::a},          {SDLK_j, pb::Key::j},         {SDLK_z, pb::Key::z},
        {SDLK_SPACE, pb::Key::space},  {SDLK_LEFT, pb::Key::left},   {SDLK_RIGHT, pb::Key::right},
        {SDLK_UP, pb::Key::up},        {SDLK_DOWN, pb::Key::down},   {SDLK_ESCAPE, pb::Key::escape},
        {SDLK_RETURN, pb::Key::enter}, {SDLK_KP_ENTER, pb::Key::enter}, {SDLK_BACKSPACE, pb::Key::backspace}, {SDLK_F11, std::nullopt},
        {SDLK_F12, std::nullopt},      {SDLK_1, std::nullopt},       {SDLK_LSHIFT, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(pb_frontend::key_for_keycode(c.code), c.key) << c.code;
}

using Pad = pb_frontend::GamepadMapper;
using Change = pb_frontend::PadOutput::KeyChange;

TEST(FrontendGamepad, StickYDrivesVerticalThroughADeadZone) {
    // The values fit a dead zone of 0.25 with the rest stretched to the full range: 0.625 gives
    // (0.625 - 0.25) / 0.75 = 0.5, and 0.25 itself still counts as rest.
    struct Case {
        float in, out;
    } cases[] = {{0.0f, 0.0f}, {0.2f, 0.0f}, {-0.25f, 0.0f}, {-1.0f, 1.0f}, {1.0f, -1.0f}, {-0.625f, 0.5f}};
    for (const Case& c : cases) EXPECT_NEAR(-Pad::shape_axis(c.in), c.out, 1e-5f) << c.in;
    Pad pad;
    auto up = pad.axis(Pad::Axis::left_y, -1.0f);
    ASSERT_TRUE(up.vertical.has_value());
    EXPECT_FLOAT_EQ(*up.vertical, 1.0f);  // SDL's Y points down: pushing up is +1
    EXPECT_FALSE(pad.axis(Pad::Axis::left_y, -1.0f).vertical.has_value());  // no change, no event
    // 0.1 lies inside the dead zone, so the value falls from 1 to 0. That is a change and must be
    // reported, or the player would keep moving after letting go.
    auto rest = pad.axis(Pad::Axis::left_y, 0.1f);
    ASSERT_TRUE(rest.vertical.has_value());
    EXPECT_FLOAT_EQ(*rest.vertical, 0.0f);
}

// One mapper is used throughout, so each line depends on what the earlier ones left held; B and
// Start are never released and matter again at the disconnect.
TEST(FrontendGamepad, ButtonsAndStickXBecomeKeysAndSharedKeysWaitForBothSources) {
    Pad pad;
    EXPECT_EQ(pad.button(Pad::Button::a, true).keys, (std::vector<Change>{{pb::Key::space, true}}));
    EXPECT_EQ(pad.button(Pad::Button::a, false).keys, (std::vector<Change>{{pb::Key::space, false}}));
    EXPECT_EQ(pad.button(Pad::Button::b, true).keys, (std::vector<Change>{{pb::Key::b, true}}));
    EXPECT_EQ(pad.button(Pad::Button::start, true).keys, (std::vector<Change>{{pb::Key::escape, true}}));
    EXPECT_TRUE(pad.button(Pad::Button::other, true).keys.empty());

    EXPECT_EQ(pad.button(Pad::Button::dpad_left, true).keys, (std::vector<Change>{{pb::Key::left, true}}));
    EXPECT_TRUE(pad.axis(Pad::Axis::left_x, -0.9f).keys.empty());  // Left is already down
    EXPECT_TRUE(pad.button(Pad::Button::dpad_left, false).keys.empty());  // the stick still holds it
    EXPECT_TRUE(pad.axis(Pad::Axis::left_x, -0.4f).keys.empty());  // between release and press: held
    // One swing of the stick across the middle gives two changes, Left's release before Right's
    // press, so the two are never down together.
    EXPECT_EQ(pad.axis(Pad::Axis::left_x, 0.8f).keys, (std::vector<Change>{{pb::Key::left, false}, {pb::Key::right, true}}));
    EXPECT_EQ(pad.axis(Pad::Axis::left_x, 0.1f).keys, (std::vector<Change>{{pb::Key::right, false}}));

    // Sets up a pad pulled out in mid-use: Right held by the d-pad and the stick pushed fully
    // down, with B and Escape still held from above.
    pad.button(Pad::Button::dpad_right, true);
    pad.axis(Pad::Axis::left_y, 1.0f);
    const auto gone = pad.disconnect();
    // Everything still held is let go, and Space is absent because A was already released. The
    // comparison includes the order, which is not the order of pressing: Escape went down before
    // Right.
    EXPECT_EQ(gone.keys, (std::vector<Change>{{pb::Key::b, false}, {pb::Key::right, false}, {pb::Key::escape, false}}));
    ASSERT_TRUE(gone.vertical.has_value());
    EXPECT_FLOAT_EQ(*gone.vertical, 0.0f);
}

}  // namespace

namespace {

TEST(FrontendKeyBindings, ABoundKeyArrivesAsItsActionsGameKeyAndOthersAsThemselves) {
    using pb::Binding;
    using pb::Key;
    // Works on a copy of the defaults, so only the four bindings changed below differ.
    auto bindings = pb::game_keys;
    bindings[static_cast<std::size_t>(Binding::jump)] = Key::x;
    bindings[static_cast<std::size_t>(Binding::shoot)] = Key::space;  // shoot and jump swapped over X
    bindings[static_cast<std::size_t>(Binding::pause)] = Key::p;
    bindings[static_cast<std::size_t>(Binding::steer_left)] = Key::q;
    // Each pair is the key pressed and the key the game hears. Bindings are looked up before a key
    // may stand for itself: Space arrives as K because shoot now sits on it, though Space is also
    // jump's default.
    const std::vector<std::pair<Key, Key>> cases = {
        {Key::x, Key::space},      // jump's new key
        {Key::space, Key::k},      // now shoot's key
        {Key::p, Key::escape},     // pause
        {Key::q, Key::left},       // steer left
        {Key::right, Key::right},  // steer right kept its key
        {Key::left, Key::left},    // a freed game key is still itself
        {Key::a, Key::a},          // a scene's own letter shortcut
        {Key::enter, Key::enter},
    };
    for (const auto& [pressed, arrives] : cases)
        EXPECT_EQ(pb_frontend::bound_key(bindings, pressed), arrives) << pb::key_name(pressed);
    // With the default table each binding's key must map to itself, so a player who changed
    // nothing sees no difference.
    for (std::size_t i = 0; i < pb::binding_count; ++i)
        EXPECT_EQ(pb_frontend::bound_key(pb::game_keys, pb::game_keys[i]), pb::game_keys[i]) << "the defaults change nothing";
}

}  // namespace
