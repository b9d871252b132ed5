// Sliding platforms and the sliding obstacles.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/hazards/kaleci.h"
#include "game/hazards/motion_track.h"
#include "support/test_support.h"

namespace {

using pb_test::Track;

// Drives the sliding hazards along x and checks their speed, their direction and the contacts that
// turn them. One table, slider_cases, describes how the component types differ, and the SliderTest
// tests build a scene from a row of it, so the same expectations hold for all of them. A Track fed
// with the position after each frame turns the motion into a list of turning points. The keeper's
// speed is a static and not a scene field, so set_shared_speed has to run before a world is built.
constexpr float dt = 0.02f;  // one physics step per frame

// A file that cannot be opened gives an empty string, which the JSON parser then rejects with an
// exception.
std::string fixture_text(const std::string& file) {
    std::ifstream in(std::string(PB_TEST_FIXTURES) + "/" + file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// ---- sliders ---------------------------------------------------------------------------------------

TEST(PlatformTest, ReversesAtEachPlatformMarkerAndNotAtOtherTags) {
    // The three types run in the same scene with only the type name exchanged, so they must behave
    // alike.
    for (const char* type : {"platform1", "platform_2", "dönmeplatform"}) {
        nlohmann::json scene = nlohmann::json::parse(fixture_text("hazards_platform.json"));
        for (auto& o : scene["objects"])
            if (o["name"] == "Platform") o["components"][0]["type"] = type;
        pb_test::TestWorld w;
        w.load_json(scene.dump());
        pb::GameObject& platform = w.obj("Platform");
        Track track;
        std::vector<float> steps_after_reversal;
        for (int i = 0; i < 250; ++i) {  // right marker at 1.2 s, left at 3.6 s, not yet right again
            // A longer list after the sample marks the frame of a reversal, and last_step then
            // holds the first step in the new direction.
            const std::size_t before = track.reversals.size();
            w.frames(1, dt);
            track.sample(platform.transform().position().x);
            if (track.reversals.size() > before) steps_after_reversal.push_back(track.last_step);
        }
        // Stops the test here, because the checks below index the list.
        ASSERT_EQ(track.reversals.size(), 2u) << type << ": the crate tagged \"Ground\" turned nothing";
        EXPECT_NEAR(track.reversals[0], 2.4f, 0.1f) << type;   // touching the right marker
        EXPECT_NEAR(track.reversals[1], -2.4f, 0.1f) << type;  // touching the left marker
        // From the reversal on it moves at the opposite speed: -2, then +2 again.
        EXPECT_NEAR(track.last_step, 2 * dt, 1e-5f) << type;
        ASSERT_EQ(steps_after_reversal.size(), 2u);
        EXPECT_NEAR(steps_after_reversal[0], -2 * dt, 1e-5f) << type;
        EXPECT_NEAR(steps_after_reversal[1], 2 * dt, 1e-5f) << type;
    }
}

struct SliderCase {
    const char* type;
    const char* moved_field;  // null: the component moves its own object
    const char* speed_field;  // null: the shared keeper speed
    const char* end_tag;
    bool trigger;             // the end contact is a trigger entry, not a collision
};

const SliderCase slider_cases[] = {
    {"platform1", "platform", "platform_hiz", "platform", false},
    {"platform_2", "platform", "platform_hiz", "platform", false},
    {"dönmeplatform", "platform", "platform_hiz", "platform", false},
    {"oyuncu_1", "oyuncu_adam", "oyuncu_hiz", "Ground", true},
    {"oyuncu_hareket_engel", nullptr, "oyuncu_hiz", "Ground", true},
    {"kaleci_2", "kaleci", nullptr, "kaleci", false},
};

// A null name leaves its key out. The platform1 row gives "platform" and "platform_hiz", while the
// oyuncu_hareket_engel row gives the speed alone.
std::string slider_fields(const SliderCase& c, const std::string& moved, float speed) {
    nlohmann::json fields = nlohmann::json::object();
    if (c.moved_field) fields[c.moved_field] = moved;
    if (c.speed_field) fields[c.speed_field] = speed;
    return fields.dump();
}

// The reset comes first so that it cannot undo the speed set after it.
void set_shared_speed(const SliderCase& c, float speed) {
    pb_game::reset_statics_for_tests();
    if (!c.speed_field) kaleci_2::kaleci_hiz = speed;
}

// The component on "Carrier" moving "Moved", or on "Moved" itself when it has no reference field.
std::string component_json(const SliderCase& c, const std::string& moved) {
    // Begins with a comma because the result is appended to an object that already has members.
    return R"(, "components": [{"type": ")" + std::string(c.type) + R"(", "fields": )" + slider_fields(c, moved, 2) +
           "}]";
}

TEST(SliderTest, MovesItsObjectAlongThatObjectsOwnXAndStandsStillWhileTimeStands) {
    for (const SliderCase& c : slider_cases) {
        set_shared_speed(c, 2);
        pb_test::TestWorld w;
        w.load_json(R"({"objects": [
            {"name": "Moved", "position": [1, 2, 3], "rotation": [0, 90, 0])" +
                    (c.moved_field ? "" : component_json(c, "")) + R"(},
            {"name": "Carrier")" + (c.moved_field ? component_json(c, "Moved") : "") + "}]}");
        pb::GameObject& moved = w.obj("Moved");
        w.frames(10, dt);
        // Its own x axis, turned a quarter about y, points along world -z.
        const pb::Vec3 p = moved.transform().position();
        EXPECT_NEAR(p.x, 1, 1e-4) << c.type;
        EXPECT_NEAR(p.y, 2, 1e-4) << c.type;
        // Ten frames at speed 2 cover 0.4, so z goes from 3 to 2.6.
        EXPECT_NEAR(p.z, 3 - 10 * 2 * dt, 1e-4) << c.type;
        EXPECT_EQ(w.obj("Carrier").transform().position(), (pb::Vec3{0, 0, 0})) << c.type;

        w.engine->set_time_scale(0);
        w.frames(10, dt);
        EXPECT_EQ(moved.transform().position(), p) << c.type;
    }
}

TEST(SliderTest, ReversesOnlyAtItsOwnEndContactWithTheEndTag) {
    for (const SliderCase& c : slider_cases) {
        set_shared_speed(c, 2);
        pb_test::TestWorld w;
        // The decoy and the marker make the same kind of contact, which leaves the tag as the
        // difference that decides.
        const std::string trigger = c.trigger ? "true" : "false";
        // A decoy of another tag stands in the way before the marker.
        w.load_json(R"({"objects": [
            {"name": "Decoy", "tag": "Untagged", "position": [1.2, 0, 0],
             "collider": {"size": [0.2, 1, 1], "trigger": )" + trigger + R"(}},
            {"name": "Marker", "tag": ")" + std::string(c.end_tag) + R"(", "position": [2.5, 0, 0],
             "collider": {"size": [0.2, 1, 1], "trigger": )" + trigger + R"(}},
            {"name": "Slider", "collider": {"size": [1, 1, 1]}, "body": {"kind": "kinematic"},
             "components": [{"type": ")" + std::string(c.type) + R"(", "fields": )" +
                    slider_fields(c, "Slider", 2) + "}]}]}");
        pb::GameObject& slider = w.obj("Slider");
        Track track;
        for (int i = 0; i < 100; ++i) {
            w.frames(1, dt);
            track.sample(slider.transform().position().x);
        }
        ASSERT_EQ(track.reversals.size(), 1u) << c.type;
        // The slider's front is 0.5 ahead of its centre and the marker's near face is at 2.5 - 0.1
        // = 2.4, so they touch at x = 1.9. The decoy would have turned it at about 0.6.
        EXPECT_NEAR(track.reversals[0], 1.9f, 0.1f) << c.type << ": turned on touching the marker";
        EXPECT_NEAR(track.last_step, -2 * dt, 1e-5f) << c.type;
        // 100 frames cover 4 units: about 1.9 out and 2.1 back, which ends near -0.2, behind the
        // decoy.
        EXPECT_LT(slider.transform().position().x, 0) << c.type << ": passed back through the decoy";
    }
}

}  // namespace
