// UI rectangles, draw order, hit testing and the choice and projection of the camera: the pure
// geometry the window relies on.
#include <gtest/gtest.h>

#include "frontend/scene_renderer.h"
#include "frontend/ui_layout.h"
#include "support/test_support.h"

namespace {

using pb_frontend::element_rect;
using pb_frontend::hit_button;
using pb_frontend::layout_ui;

// One row of the rectangle table: an object looked up by name, the screen size, and the rectangle
// expected in screen pixels. x and y are the lower left corner, with y counted upwards.
struct RectCase {
    const char* object;
    float screen_w, screen_h;
    pb::Rect expected;
};

// Compares the four numbers with a tolerance of a hundredth of a pixel, because scaling and
// centring are done in floats. EXPECT rather than ASSERT lets one wrong rectangle report each
// number that is off, and `what` tells which case of the table it was.
void expect_rect(const pb::Rect& got, const pb::Rect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
    EXPECT_NEAR(got.w, want.w, 0.01f) << what;
    EXPECT_NEAR(got.h, want.h, 0.01f) << what;
}

// An anchor picks a point of the parent's rectangle as a fraction, the offset moves from there,
// and the result is the element's centre, so half the size comes off to reach the corner. Panel is
// centred on (200, 150) and 400 by 300 large, which puts its lower left corner at (0, 0). Inner
// then hangs from Panel's lower right corner (400, 0), with its centre at (380, 10) and its corner
// at (360, 0). Loose has a parent without a ui part and is placed against the whole screen.
TEST(FrontendUiLayout, RectanglesFollowAnchorsOffsetsAndParentsAtEveryAspect) {
    pb_test::TestWorld world(false);
    world.load_json(R"({"name": "layout", "objects": [
        {"name": "Corner", "ui": {"anchor": [1, 1], "offset": [-60, -50], "size": [80, 80]}},
        {"name": "Panel", "ui": {"anchor": [0, 0], "offset": [200, 150], "size": [400, 300]},
         "children": [
            {"name": "Inner", "ui": {"anchor": [1, 0], "offset": [-20, 10], "size": [40, 20]}},
            {"name": "Fill", "ui": {"stretch": true}}]},
        {"name": "Holder", "children": [{"name": "Loose", "ui": {"anchor": [0.5, 0.5], "size": [100, 50]}}]}
    ]})");
    // Offsets and sizes are multiplied by one scale, the smaller of height / 720 and width / 960.
    // At 800x360 that is min(0.5, 0.83) = 0.5, and at 480x720 it is min(1, 0.5) = 0.5. The
    // expected values are left as sums of anchor, offset and half size so that each part can be
    // read off.
    const RectCase cases[] = {
        // 16:9 at the reference height: reference pixels are pixels.
        {"Corner", 1280, 720, {1280 - 60 - 40, 720 - 50 - 40, 80, 80}},
        {"Inner", 1280, 720, {400 - 20 - 20, 10 - 10, 40, 20}},
        {"Fill", 1280, 720, {0, 0, 400, 300}},
        {"Loose", 1280, 720, {640 - 50, 360 - 25, 100, 50}},
        // 20:9 at half height: everything scales by 0.5 and stays anchored to its corner.
        {"Corner", 800, 360, {800 - 30 - 20, 360 - 25 - 20, 40, 40}},
        {"Inner", 800, 360, {200 - 10 - 10, 5 - 5, 20, 10}},
        // 4:3: the width allows the full height scale.
        {"Corner", 960, 720, {960 - 60 - 40, 720 - 50 - 40, 80, 80}},
        // Narrower than 4:3 the width limits the scale (480 / 960).
        {"Corner", 480, 720, {480 - 30 - 20, 720 - 25 - 20, 40, 40}},
    };
    for (const RectCase& c : cases) {
        const pb::Rect r = element_rect(world.obj(c.object), c.screen_w, c.screen_h);
        expect_rect(r, c.expected, std::string(c.object) + " at " + std::to_string(int(c.screen_w)) + "x" +
                                       std::to_string(int(c.screen_h)));
    }
}

// Hidden and UnderOff have the lowest order, 0, so they would come first if they slipped through.
// UnderOff is active itself and drops out only because its parent is off. LowA and LowB share
// order 1 and must keep their order in the scene, so the sort may not swap equals.
TEST(FrontendUiLayout, DrawOrderIsByOrderThenSceneOrderAndSkipsInactive) {
    pb_test::TestWorld world(false);
    world.load_json(R"({"name": "order", "objects": [
        {"name": "Top", "ui": {"order": 5}},
        {"name": "LowA", "ui": {"order": 1}},
        {"name": "Hidden", "active": false, "ui": {"order": 0}},
        {"name": "LowB", "ui": {"order": 1}},
        {"name": "Off", "active": false, "children": [{"name": "UnderOff", "ui": {"order": 0}}]}
    ]})");
    const auto items = layout_ui(world.engine->objects(), 1280, 720);
    std::vector<std::string> names;
    for (const auto& i : items) names.push_back(i.object->name());
    EXPECT_EQ(names, (std::vector<std::string>{"LowA", "LowB", "Top"}));
}

// The scene of overlapping elements for the hit tests. At 1280x720 the scale is 1, so the numbers
// in the JSON are pixels. The test framework builds a new fixture for each test, so objects
// switched off in one test are on again in the next.
class FrontendHitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The areas that matter: Low spans x 540 to 740 and High x 670 to 770, so they overlap
        // from 670 to 740. Panel covers 0 to 200 both ways, with Under at 50 to 150 inside it.
        // Ghost spans x 1080 to 1280 and encloses Behind at 1130 to 1230. Changing an offset, size
        // or order here moves the points the tests press.
        world.load_json(R"({"name": "hits", "objects": [
            {"name": "Low", "ui": {"anchor": [0.5, 0.5], "size": [200, 200], "order": 1}, "image": {}, "button": {},
             "children": [{"name": "LowLabel", "ui": {"stretch": true, "order": 2}, "text": {"text": "x"}}]},
            {"name": "High", "ui": {"anchor": [0.5, 0.5], "offset": [80, 0], "size": [100, 100], "order": 3},
             "image": {}, "button": {"interactable": false}},
            {"name": "Panel", "ui": {"anchor": [0, 0], "offset": [100, 100], "size": [200, 200], "order": 4}, "image": {}},
            {"name": "Under", "ui": {"anchor": [0, 0], "offset": [100, 100], "size": [100, 100], "order": 0},
             "image": {}, "button": {}},
            {"name": "Ghost", "ui": {"anchor": [1, 1], "offset": [-100, -100], "size": [200, 200], "order": 9},
             "image": {"enabled": false}},
            {"name": "Behind", "ui": {"anchor": [1, 1], "offset": [-100, -100], "size": [100, 100], "order": 8},
             "image": {}, "button": {}}
        ]})");
    }
    // Lays the scene out anew on each call, so a change to an object's active state counts at the
    // very next press. The point is counted from the lower left corner, like the rectangles.
    pb::GameObject* at(float x, float y) { return hit_button(layout_ui(world.engine->objects(), 1280, 720), x, y); }
    pb_test::TestWorld world{false};
};

// The topmost element takes the press whether or not it is a button itself. At (560, 360) that is
// LowLabel, order 2, whose press goes to its parent Low. At (100, 100) Panel, order 4, has no
// button to pass it to, so the answer is null although Under lies there.
TEST_F(FrontendHitTest, TheTopmostElementUnderThePointerDecides) {
    struct Case {
        float x, y;
        const char* expected;  // nullptr: no button
    } cases[] = {
        {560, 360, "Low"},      // on the label: the press goes to the label's button
        {700, 360, "High"},     // overlap: the higher order wins, even non-interactable
        {100, 100, nullptr},    // a plain panel over a button blocks it
        {1180, 620, "Behind"},  // a disabled image does not take the pointer
        {900, 100, nullptr},    // nothing there
    };
    for (const Case& c : cases) {
        pb::GameObject* hit = at(c.x, c.y);
        if (!c.expected) EXPECT_EQ(hit, nullptr) << c.x << "," << c.y << " hit " << (hit ? hit->name() : "");
        else {
            // The pointer has to be checked before its name is read. A failure here leaves the
            // test, so the later points are not tried.
            ASSERT_NE(hit, nullptr) << c.x << "," << c.y;
            EXPECT_EQ(hit->name(), c.expected) << c.x << "," << c.y;
        }
    }
}

// With High off, the point in the overlap falls through to Low. Switching Low off takes its label
// along, so nothing is left at (560, 360).
TEST_F(FrontendHitTest, InactiveButtonsAreNotHit) {
    world.obj("High").set_active(false);
    ASSERT_NE(at(700, 360), nullptr);
    EXPECT_EQ(at(700, 360)->name(), "Low");
    world.obj("Low").set_active(false);
    EXPECT_EQ(at(560, 360), nullptr);
}

// Depth counts only among cameras that are enabled and sit on an active object. Shot starts
// disabled and Parked starts inactive, so Follow wins with the lowest depth; each step then admits
// one camera of greater depth.
TEST(FrontendCamera, TheEnabledCameraOfHighestDepthOnAnActiveObjectDraws) {
    pb_test::TestWorld world(false);
    world.load_json(R"({"name": "cams", "objects": [
        {"name": "Follow", "camera": {"depth": 0}},
        {"name": "Shot", "camera": {"depth": 1, "enabled": false}},
        {"name": "Parked", "active": false, "camera": {"depth": 5}}
    ]})");
    const auto& objects = world.engine->objects();
    ASSERT_NE(pb_frontend::pick_camera(objects), nullptr);
    EXPECT_EQ(&pb_frontend::pick_camera(objects)->object(), &world.obj("Follow"));
    world.obj("Shot").camera()->set_enabled(true);
    EXPECT_EQ(&pb_frontend::pick_camera(objects)->object(), &world.obj("Shot"));
    world.obj("Parked").set_active(true);
    EXPECT_EQ(&pb_frontend::pick_camera(objects)->object(), &world.obj("Parked"));
    // With every camera disabled the answer is null, not some fallback, so a caller must be ready
    // for it.
    for (const char* n : {"Follow", "Shot", "Parked"}) world.obj(n).camera()->set_enabled(false);
    EXPECT_EQ(pb_frontend::pick_camera(objects), nullptr);
}

// Points are given in the camera's own axes, turned into world space and projected back, so a
// mirrored axis shows as a point on the wrong side. The last check uses a world direction instead:
// (5, 8.66) in x and z is 10 units along a heading of 30 degrees, the camera's own turn.
TEST(FrontendCamera, ProjectionKeepsTheWorldsHandedness) {
    pb_test::TestWorld world(false);
    // Looks along +z from above, pitched down 20 degrees, turned 30 degrees to the right.
    world.load_json(R"({"name": "cam", "objects": [
        {"name": "Cam", "position": [1, 3, -5], "rotation": [20, 30, 0], "camera": {"fov": 60}}]})");
    const pb::Transform& t = world.obj("Cam").transform();
    const auto view = pb_frontend::camera_view(*world.engine, *world.obj("Cam").camera(), 16.0f / 9.0f);
    // If the point does not project, the check fails and (-1, -1) is returned, so the callers go
    // on with a plainly wrong pixel instead of reading an empty optional.
    auto px = [&](pb::Vec3 local) {
        auto p = pb_frontend::project(view, t.position() + t.rotation().rotate(local), 1600, 900);
        EXPECT_TRUE(p.has_value());
        return p.value_or(std::pair{-1.0f, -1.0f});
    };
    const auto centre = px({0, 0, 10});
    EXPECT_NEAR(centre.first, 800, 0.5f);
    EXPECT_NEAR(centre.second, 450, 0.5f);
    // With a 60 degree view 900 pixels high, one unit at distance 1 covers 450 / tan 30 = 779
    // pixels. Two units at distance 10 therefore move the point by about 156, to x = 956, well
    // past the limit of 850.
    EXPECT_GT(px({2, 0, 10}).first, 850);   // the camera's right is the screen's right
    EXPECT_GT(px({0, 2, 10}).second, 500);  // its up is the screen's up
    // A point on the vertical edge of the field of view lands on the top edge.
    EXPECT_NEAR(px({0, 10 * std::tan(30.0f * 3.14159265f / 180), 10}).second, 900, 0.5f);
    // Three units behind the camera there is no pixel. The projection must say so rather than
    // return the mirrored point that dividing by a negative depth would give.
    EXPECT_FALSE(pb_frontend::project(view, t.position() + t.rotation().rotate({0, 0, -3}), 1600, 900).has_value());
    // Pitching down by a positive x angle: a point straight ahead on the world's level is above centre.
    EXPECT_GT(pb_frontend::project(view, t.position() + pb::Vec3{5, 0, 8.66f}, 1600, 900)->second, 450);
}

}  // namespace

namespace {

// The glide is an offset worked out from the camera's settings and a time, kept apart from the
// object's transform. The first half follows the offset down to zero; the second shows that the
// transform stayed put while the world ran.
TEST(FrontendCamera, TheTitleScreensGlideEasesIntoPlaceAndLeavesTheCameraWhereItIs) {
    pb_test::TestWorld world;
    std::string error;
    ASSERT_TRUE(world.engine->load_now(0, &error)) << error;
    const pb::Camera* camera = pb_frontend::pick_camera(world.engine->objects());
    ASSERT_NE(camera, nullptr);
    // A glide of zero seconds would skip the loop below and leave the easing untested, hence an
    // ASSERT.
    ASSERT_GT(camera->glide_seconds, 0.0f) << "the title screen's camera glides";
    const pb::Vec3 placed = camera->object().transform().position();
    float before = (pb_frontend::glide_offset(*camera, 0) - camera->glide_from).length();
    EXPECT_LT(before, 1e-5f) << "it starts the whole way off";
    before = camera->glide_from.length();
    // Each half second must leave strictly less to go than the one before, so a pause or an
    // overshoot that swings back out fails.
    for (float t = 0.5f; t < camera->glide_seconds; t += 0.5f) {
        const float left = pb_frontend::glide_offset(*camera, t).length();
        EXPECT_LT(left, before) << t << " s: always closer";
        before = left;
        world.frames(25);
    }
    // Exactly zero, not nearly: once the glide is over the view must coincide with the placed
    // camera.
    EXPECT_EQ(pb_frontend::glide_offset(*camera, camera->glide_seconds).length(), 0.0f);
    const pb::Vec3 after = camera->object().transform().position();
    EXPECT_EQ(after.x, placed.x);
    EXPECT_EQ(after.y, placed.y);
    EXPECT_EQ(after.z, placed.z) << "the game's camera never moved";
}

}  // namespace
