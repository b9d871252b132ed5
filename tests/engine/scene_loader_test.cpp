// Scene files: prefabs, references, bindings, and the errors a broken scene gets.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "engine/scene_loader.h"
#include "support/test_support.h"

namespace {

// Loads scenes from text and from fixture files, and checks both the objects that come out and the
// message a broken scene gets. The fixture registers Target, whose fields and action the scenes
// refer to by name; error_of loads a scene and returns only its error, while the other tests put a
// scene into the engine and follow its pointers, prefab merges and button bindings. The remaining
// tests load the shipped levels, or run the simulator program with --check-scenes and judge it by
// its exit code and output.
struct Target : pb::Behaviour {
    float speed = 0;
    int count = 0;
    std::string label;
    pb::GameObject* other = nullptr;
    pb::Text* text = nullptr;
    std::vector<pb::GameObject*> list;
    // Not registered as a field, so a scene cannot set it. It counts how often a binding reached
    // press().
    int pressed = 0;
    void press() { ++pressed; }
};

struct LoaderTest : ::testing::Test {
    pb_test::TestWorld w{false};
    void SetUp() override {
        // Registered before a test loads its scene, because the loader refuses a component type it
        // does not know.
        w.registry.add<Target>("Target")
            .field("speed", &Target::speed)
            .field("count", &Target::count)
            .field("label", &Target::label)
            .field("other", &Target::other)
            .field("text", &Target::text)
            .field("list", &Target::list)
            .action("press", &Target::press);
    }
    // The file name is only a label for the messages, as the scene comes from the text. The
    // directory does matter: prefabs such as "panel" and "pair" are looked up below it. The result
    // is empty when the scene loads.
    std::string error_of(const std::string& text) {
        pb_engine::SceneLoader loader(*w.engine, PB_TEST_FIXTURES "/loader_scenes");
        std::string error;
        auto scene = loader.load_text(text, "22_level.json", &error);
        return scene ? "" : error;
    }
};

TEST_F(LoaderTest, BrokenScenesAreRefusedWithTheFileAndThePath) {
    struct Case {
        const char* scene;
        const char* message;
    };
    // A path leads to the part that reports the fault. An unknown field is reported at its
    // component, as in objects[1].components[0], while a bad binding has a place of its own in the
    // list, as in objects[1].button.on_click[0].
    const Case cases[] = {
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         R"(22_level.json: objects[0].components[0]: unknown component "Nope")"},
        {R"({"objects": [{"name": "A"}, {"name": "B", "components": [{"type": "Target", "fields": {"sped": 1}}]}]})",
         R"(22_level.json: objects[1].components[0]: unknown field "sped")"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Target", "fields": {"speed": "fast"}}]}]})",
         R"(22_level.json: objects[0].components[0]: field "speed" expects a number, found a string)"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Target", "fields": {"count": 1.5}}]}]})",
         R"(22_level.json: objects[0].components[0]: field "count" expects an integer, found a number)"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Target", "fields": {"other": "Ghost"}}]}]})",
         R"(22_level.json: objects[0].components[0]: field "other": no object named "Ghost")"},
        {R"({"objects": [{"name": "T"}, {"name": "T"}, {"name": "A", "components": [{"type": "Target", "fields": {"other": "T"}}]}]})",
         R"(22_level.json: objects[2].components[0]: field "other": the name "T" is used by 2 objects)"},
        {R"({"objects": [{"name": "P"}, {"name": "A", "components": [{"type": "Target", "fields": {"text": "P"}}]}]})",
         R"(22_level.json: objects[1].components[0]: field "text": object "P" has no text)"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Target"}]}, {"name": "B", "button": {"on_click": ["A.Target.jump"]}}]})",
         R"(22_level.json: objects[1].button.on_click[0]: binding "A.Target.jump": "Target" has no action "jump")"},
        {R"({"objects": [{"name": "B", "button": {"on_press": ["A.press"]}}]})",
         R"(22_level.json: objects[0].button.on_press[0]: binding "A.press" is not of the form "object.component.action")"},
        {R"({"objects": [{"name": "A"}, {"name": "B", "button": {"on_press": ["A.Target.press"]}}]})",
         R"(22_level.json: objects[1].button.on_press[0]: binding "A.Target.press": object "A" has no "Target")"},
        {R"({"objects": [{"name": "A", "colider": {}}]})", R"(22_level.json: objects[0]: unknown key "colider")"},
        {R"({"objects": [{"name": "A", "collider": {"shape": "cube"}}]})",
         R"(22_level.json: objects[0].collider: "shape" expects one of "box", "sphere", "capsule", "cylinder", "plane", found a string)"},
        {R"({"objects": [{"name": "A", "children": [{"tag": "x"}]}]})",
         R"(22_level.json: objects[0].children[0]: every object needs a "name")"},
        {R"({"objects": [{"name": "A", "prefab": "missing_one"}]})",
         R"(22_level.json: objects[0]: no prefab "missing_one" (looked for prefabs/missing_one.json))"},
        {R"({"objects": [{"prefab": "panel", "overrides": {"Nobody": {"active": false}}}]})",
         R"(22_level.json: objects[0].overrides: prefab "panel" has no object "Nobody")"},
        {R"({"objects": [{"prefab": "../secret"}]})",
         R"(22_level.json: objects[0]: prefab name "../secret" may hold only a-z, 0-9 and _)"},
        {R"({"objects": {"name": "A"}})", R"(22_level.json: top level: "objects" must be an array)"},
        {R"({"objects": [{"name": "A", "body": {"mass": 0}}]})", R"(22_level.json: objects[0].body: "mass" must be above 0)"},
        {R"({"objects": [{"name": "A", "button": {"keys": ["Hyper"]}}]})",
         R"(22_level.json: objects[0].button.keys[0]: unknown key name "Hyper")"},
        {R"({"objects": [{"name": "A", "render": {"shape": "sphere", "pattern": "zigzag"}}]})",
         R"(22_level.json: objects[0].render: unknown pattern "zigzag", expected one of "classic", "stripes", "hoops", "quarters", "dots", "star", "checker", "swirl")"},
        {R"({"objects": [{"name": "A", "render": {"pattern": 3}}]})",
         R"(22_level.json: objects[0].render: "pattern" expects a string, found a number)"},
        {R"({"objects": [{"name": "A", "render": {"accent": "#12"}}]})",
         R"(22_level.json: objects[0].render: "accent" expects a colour ("#rrggbb", "#rrggbbaa" or [r, g, b, a]), found a string)"},
        // Arrays say what is wrong with them.
        {R"({"objects": [{"name": "A", "position": [1, 2]}]})",
         R"(22_level.json: objects[0]: "position" expects an [x, y, z] array, found an array of 2 numbers)"},
        {R"({"objects": [{"name": "A", "scale": [1, "2", 3]}]})",
         R"(22_level.json: objects[0]: "scale" expects an [x, y, z] array, found an array whose [1] is a string)"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Target", "fields": {"list": [[]]}}]}]})",
         R"(22_level.json: objects[0].components[0]: field "list" expects an array of object names, found an array whose [0] is an array)"},
        // What an override adds is named where it stands in the file, and a name or type that is no
        // string matches nothing rather than stopping the merge.
        {R"({"objects": [{"prefab": "panel", "overrides": {"Close": {"children": [7]}}}]})",
         R"(22_level.json: objects[0].overrides.Close.children[0]: expected an object, found a number)"},
        {R"({"objects": [{"prefab": "panel", "overrides": {"Close": {"children": [{"name": "X", "colider": {}}]}}}]})",
         R"(22_level.json: objects[0].overrides.Close.children[0]: unknown key "colider")"},
        {R"({"objects": [{"prefab": "panel", "overrides": {"Close": {"children": [{"name": "X", "children": [{"name": "Y", "tag": 1}]}]}}}]})",
         R"(22_level.json: objects[0].overrides.Close.children[0].children[0]: "tag" expects a string, found a number)"},
        {R"({"objects": [{"prefab": "panel", "components": [{"type": 3}]}]})",
         R"(22_level.json: objects[0].components[1]: "type" expects a string, found a number)"},
        {R"({"objects": [{"prefab": "panel", "children": [{"name": 5}]}]})",
         R"(22_level.json: objects[0].children[0]: every object needs a "name")"},
        {R"({"objects": [{"prefab": "panel", "overrides": {"Label": {"children": [{"name": [1]}]}}}]})",
         R"(22_level.json: objects[0].overrides.Label.children[0]: every object needs a "name")"},
        // Nothing may follow the document, a NUL byte included: the parser would stop reading there.
        {R"({"objects": []} {"objects": []})", "22_level.json: not valid JSON: top level: line 1, column 17: more after the end of the document"},
        {R"({"objects": [{"name": "A", "position": [0, tru, 0]}]})",
         R"(22_level.json: not valid JSON: objects[0].position[1]: line 1, column 47: unexpected "tru,")"},
        {R"({"objects": [{"name": "A\q"}]})",
         R"(22_level.json: not valid JSON: objects[0].name: line 1, column 26: an escape in a string that JSON does not have)"},
        {R"({"objects": [{"name": "A)", R"(22_level.json: not valid JSON: objects[0].name: line 1, column 25: the text ends before the document does)"},
        {R"({"objects": [{"name": "A", "render": {"material": "Grass"}}]})",
         R"(22_level.json: objects[0].render: unknown material "Grass", expected one of "plain", "grass", "line", "net", "metal", "cloth", "skin", "stand", "sky", "crowd", "board", "lamp")"},
        {R"({"objects": [{"name": "A", "render": {"material": 2}}]})",
         R"(22_level.json: objects[0].render: unknown material 2, expected one of "plain", "grass", "line", "net", "metal", "cloth", "skin", "stand", "sky", "crowd", "board", "lamp")"},
        {R"({"objects": [{"name": "A", "render": {"limb": "tail"}}]})",
         R"(22_level.json: objects[0].render: unknown limb "tail", expected one of "leg_left", "leg_right", "arm_left", "arm_right")"},
        {R"({"objects": [{"name": "A", "figure": {"role": "striker"}}]})",
         R"(22_level.json: objects[0].figure: "role" expects one of "outfield", "keeper", found a string)"},
        {R"({"objects": [{"name": "A", "light": {"towards_sun": [0, 0, 0]}}]})",
         R"(22_level.json: objects[0].light: "towards_sun" must not be zero)"},
        {R"({"objects": [{"name": "A", "light": {"team": ["#ffffff"]}}]})",
         R"(22_level.json: objects[0].light: "team" expects two colours, found an array of 1 string)"},
        {R"({"objects": [{"name": "A", "light": {"fog": -1}}]})", R"(22_level.json: objects[0].light: "fog" must not be below 0)"},
        {R"({"objects": [{"name": "A", "camera": {"sight": 3}}]})",
         R"(22_level.json: objects[0].camera: "sight" expects an object name, found a number)"},
    };
    // The whole message is compared, so a new material, pattern or limb name in the loader also
    // changes the expected lists above.
    for (const Case& c : cases) EXPECT_EQ(error_of(c.scene), c.message) << c.scene;
    // Put together as std::string because a plain C string would end at the NUL byte and the rest
    // would never reach the loader. Columns count from 1: the document {"objects": []} is 15
    // characters long, so the NUL after it stands in column 16.
    const std::pair<std::string, std::string> nul_cases[] = {
        {std::string(R"({"objects": []})") + '\0' + R"({"objects": [{"name": 1}]})",
         "22_level.json: not valid JSON: top level: line 1, column 16: more after the end of the document (a NUL byte)"},
        {std::string(R"({"objects": [)") + '\0' + "]}", "22_level.json: not valid JSON: objects[0]: line 1, column 14: a NUL byte, which no JSON text holds"},
    };
    for (const auto& [scene, message] : nul_cases) EXPECT_EQ(error_of(scene), message) << scene;
}

// A surface is what its scene says it is: a render block without a material is a plain one, whatever
// its colour; a stadium's parts are scenery down to its last child.
TEST_F(LoaderTest, RenderBlocksSayWhatTheSurfaceIsAndScenerySpreadsToChildren) {
    w.load_json(R"({"objects": [
        {"name": "Green", "render": {"color": "#43a047"}},
        {"name": "Pitch", "render": {"material": "grass", "color": "#3f9b42"}},
        {"name": "Arm", "position": [0.3, 0.2, 0], "render": {"material": "cloth", "limb": "arm_left", "size": [0.1, 0.6, 0.1]}},
        {"name": "Boot", "render": {"limb": "leg_right", "pivot": [0.1, -0.1, 0]}},
        {"name": "Stadium", "scenery": true, "light": {"fog": 0.01, "team": ["#ff0000", "#0000ff"]},
         "children": [{"name": "Roof", "children": [{"name": "Lamp", "render": {"material": "lamp"}}]},
                      {"name": "Played", "scenery": false}]},
        {"name": "Runner"},
        {"name": "Eye", "camera": {"sight": "Runner"}}]})");
    EXPECT_EQ(w.obj("Green").renderer()->material, pb::Material::plain);
    EXPECT_EQ(w.obj("Pitch").renderer()->material, pb::Material::grass);
    EXPECT_EQ(w.obj("Arm").renderer()->material, pb::Material::cloth);
    EXPECT_EQ(w.obj("Arm").renderer()->limb, pb::Limb::arm_left);
    // The scene gives no pivot, so one is worked out from position and size: the arm is centred at
    // y = 0.2 and is 0.6 tall, which puts its top at 0.2 + 0.6 / 2 = 0.5.
    EXPECT_EQ(w.obj("Arm").renderer()->pivot, (pb::Vec3{0.3f, 0.5f, 0}));  // its top, in its parent's space
    // A pivot written in the scene is taken as it stands.
    EXPECT_EQ(w.obj("Boot").renderer()->pivot, (pb::Vec3{0.1f, -0.1f, 0}));
    EXPECT_FALSE(w.obj("Green").scenery());
    EXPECT_TRUE(w.obj("Stadium").scenery());
    // Lamp is two levels down and Roof between them says nothing, so the mark has to pass through
    // objects that do not mention it.
    EXPECT_TRUE(w.obj("Lamp").scenery());
    // An object's own "scenery" wins over the one it would inherit.
    EXPECT_FALSE(w.obj("Played").scenery());
    ASSERT_NE(w.obj("Stadium").lighting(), nullptr);
    EXPECT_FLOAT_EQ(w.obj("Stadium").lighting()->fog, 0.01f);
    // The second colour is "#0000ff"; its blue byte 255 becomes 1.0, which also shows that the two
    // team colours keep their order.
    EXPECT_FLOAT_EQ(w.obj("Stadium").lighting()->team[1].b, 1.0f);
    EXPECT_EQ(w.obj("Eye").camera()->sight, &w.obj("Runner"));
}

// The league-1 keeper wears green, the colour of grass: his shirt is cloth all the same.
TEST(ShippedScenes, TheLeague1KeepersShirtIsClothAndEveryLevelHasItsStadium) {
    pb_test::TestWorld w;
    std::string error;
    ASSERT_TRUE(w.engine->load_now(11, &error)) << error;
    const pb::Renderer* shirt = w.obj("KaleciFigurShirt").renderer();
    ASSERT_NE(shirt, nullptr);
    // Guards the premise of the test: green must exceed both red and blue by a quarter. If the
    // shirt were given another colour, the material check below would no longer show that colour
    // and material are independent.
    EXPECT_EQ(shirt->color.g > shirt->color.r * 1.25f && shirt->color.g > shirt->color.b * 1.25f, true) << "green";
    EXPECT_EQ(shirt->material, pb::Material::cloth);
    EXPECT_EQ(w.obj("KaleciFigur").figure()->role, pb::Figure::Role::keeper);
    for (int level : {3, 11, 22, 29, 36, 41}) {
        ASSERT_TRUE(w.engine->load_now(level, &error)) << error;
        // Looked up again for each level, because loading a level replaces the scene and its
        // objects.
        const pb::GameObject* stadium = w.engine->find("Stadium");
        ASSERT_NE(stadium, nullptr) << level;
        EXPECT_TRUE(stadium->scenery());
        EXPECT_NE(stadium->lighting(), nullptr) << level;
    }
    // std::system returns 0 only when the script ran and ended with exit code 0, so a machine
    // without python3 fails here too.
    EXPECT_EQ(std::system("python3 " PB_SOURCE_ASSETS "/../scripts/place_stadiums.py --check"), 0);
}

TEST_F(LoaderTest, AFailedLoadLeavesTheCurrentSceneInPlace) {
    // Gives the world a scene to lose, so that the failed load has something to leave in place.
    w.load_json(R"({"objects": [{"name": "Current"}]})");
    std::string error;
    EXPECT_FALSE(w.engine->load_file_now(PB_TEST_FIXTURES "/loader_scenes/05_broken.json", &error));
    EXPECT_NE(error.find("05_broken.json: "), std::string::npos) << error;
    // The old object can only still be found if the engine keeps its scene until the new one has
    // loaded completely.
    EXPECT_NE(w.engine->find("Current"), nullptr);
}

TEST_F(LoaderTest, InvalidJsonNamesTheFile) {
    std::string error;
    EXPECT_FALSE(w.engine->load_file_now(PB_TEST_FIXTURES "/loader_scenes/06_not_json.json", &error));
    // Finding the text at position 0 means the message starts with it. What follows depends on the
    // fixture's fault and is left open.
    EXPECT_EQ(error.rfind("06_not_json.json: not valid JSON: ", 0), 0u) << error;
}

TEST_F(LoaderTest, PrefabsMergeTheUseAndItsOverrides) {
    // load_now takes a level number and not a path, so the directory has to be set before the
    // call.
    w.engine->set_scene_dir(PB_TEST_FIXTURES "/loader_scenes");
    std::string error;
    ASSERT_TRUE(w.engine->load_now(1, &error)) << error;
    // Two uses of one prefab under their own names, each with its own overrides.
    pb::GameObject& left = w.obj("LeftPanel");
    pb::GameObject& right = w.obj("RightPanel");
    EXPECT_EQ(left.transform().local_position(), (pb::Vec3{-3, 0, 0}));
    EXPECT_EQ(right.transform().local_position(), (pb::Vec3{3, 0, 0}));
    ASSERT_EQ(left.transform().children().size(), 2u);
    ASSERT_EQ(right.transform().children().size(), 3u);  // one child appended by the use
    pb::GameObject& right_label = right.transform().children()[0]->object();
    EXPECT_EQ(right_label.text()->text, "right");
    // The left panel still shows "label" although the right one was changed to "right": an
    // override changes one use and not the prefab both share.
    EXPECT_EQ(left.transform().children()[0]->object().text()->text, "label");
    // Components merge by type: the field set in the prefab stays, the use adds one.
    Target* t = right.behaviour<Target>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->speed, 2.0f);
    EXPECT_EQ(t->count, 9);
    EXPECT_FALSE(right.transform().children()[1]->object().active_self());
}

TEST_F(LoaderTest, EachUseOfASectionNamesItsOwnParts) {
    w.engine->set_scene_dir(PB_TEST_FIXTURES "/loader_scenes");
    std::string error;
    ASSERT_TRUE(w.engine->load_now(2, &error)) << error;
    // Parts of this prefab carry the name of their use: the bar of First is FirstBar, and the
    // label in its nested Inner is FirstInnerLabel. That makes the names unique, so each part can
    // be found from the top.
    for (const std::string use : {"First", "Second"}) {
        SCOPED_TRACE(use);
        pb::GameObject& root = w.obj(use);
        pb::GameObject& bar = w.obj(use + "Bar");
        Target* t = root.behaviour<Target>();
        ASSERT_NE(t, nullptr);
        // The reference inside the prefab has to follow the renaming. One that led to the other
        // use's bar would be a valid pointer too, so the address is compared.
        EXPECT_EQ(t->other, &bar);
        EXPECT_EQ(t->list, (std::vector<pb::GameObject*>{&bar, &w.obj(use + "Inner")}));
        ASSERT_NE(bar.behaviour<Target>(), nullptr);
        // The link also works upwards, from a part to the root of its own use.
        EXPECT_EQ(bar.behaviour<Target>()->other, &root);
        // A prefab inside the section: its parts carry both names.
        EXPECT_EQ(w.obj(use + "InnerLabel").transform().parent(), &w.obj(use + "Inner").transform());
    }
}

TEST_F(LoaderTest, ReferencesAndBindingsResolveToTheSceneObjects) {
    w.load_json(R"({"objects": [
        {"name": "Label", "ui": {}, "text": {"text": "x"}},
        {"name": "Other"},
        {"name": "A", "components": [{"type": "Target", "fields": {
            "other": "Other", "text": "Label", "list": ["Other", "Label"], "label": "çığ", "count": -3}}]},
        {"name": "B", "ui": {}, "button": {"on_click": ["A.Target.press"], "keys": ["Space"]}}]})");
    Target* t = w.obj("A").behaviour<Target>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->other, &w.obj("Other"));
    // The scene names an object, but the field holds that object's text component. The loader
    // refuses an object without one, as the table above shows with "P", though the registry's
    // setter alone would store null.
    EXPECT_EQ(t->text, w.obj("Label").text());
    EXPECT_EQ(t->list, (std::vector<pb::GameObject*>{&w.obj("Other"), &w.obj("Label")}));
    // Letters outside ASCII must come through unchanged.
    EXPECT_EQ(t->label, "çığ");
    EXPECT_EQ(t->count, -3);
    w.frames(1);
    w.engine->press(w.obj("B"));
    w.engine->release(w.obj("B"));
    w.engine->key(pb::Key::space, true);
    w.engine->key(pb::Key::space, false);
    // One binding reached in two ways: press and release on the object give the first call, key
    // down and key up the second.
    EXPECT_EQ(t->pressed, 2);
}

TEST_F(LoaderTest, ARefusedPressRunsTheRefusedBindingsOfAShownLockedButtonOnly) {
    // Clicks and refusals all lead to the same counter, so the value after each step tells which
    // binding ran. Locked takes it from 0 to 1, Hidden leaves it at 1, and Open takes it to 2; a
    // refusal on top of Open's click would make it 3.
    w.load_json(R"({"objects": [
        {"name": "A", "components": [{"type": "Target"}]},
        {"name": "Locked", "ui": {}, "button": {"interactable": false, "on_click": ["A.Target.press"],
                                              "on_refused": ["A.Target.press"]}},
        {"name": "Hidden", "active": false, "ui": {}, "button": {"interactable": false, "on_refused": ["A.Target.press"]}},
        {"name": "Open", "ui": {}, "button": {"on_click": ["A.Target.press"], "on_refused": ["A.Target.press"]}}]})");
    Target* t = w.obj("A").behaviour<Target>();
    w.frames(1);
    pb::GameObject& locked = w.obj("Locked");
    EXPECT_FALSE(w.engine->press(locked)) << "still refused";
    EXPECT_FALSE(w.engine->release(locked));
    EXPECT_EQ(t->pressed, 1) << "told once, and no click";
    // Hidden is inactive and is therefore fetched with find_any.
    EXPECT_FALSE(w.engine->press(*w.engine->find_any("Hidden", true)));
    EXPECT_EQ(t->pressed, 1) << "a hidden button says nothing";
    EXPECT_TRUE(w.engine->press(w.obj("Open")));
    w.engine->release(w.obj("Open"));
    EXPECT_EQ(t->pressed, 2) << "an open button clicks and refuses nothing";
}

TEST_F(LoaderTest, APrefabPlacedTwiceRefersToItsOwnObjects) {
    pb_engine::SceneLoader loader(*w.engine, PB_TEST_FIXTURES "/loader_scenes");
    std::string error;
    // One use stands at the top level and the other under Holder, so a prefab's own names have to
    // resolve at whatever depth it is placed.
    auto scene = loader.load_text(R"({"objects": [
        {"name": "First", "prefab": "pair"},
        {"name": "Holder", "children": [{"name": "Second", "prefab": "pair"}]}]})", "22_level.json", &error);
    ASSERT_TRUE(scene) << error;
    w.engine->adopt_scene(std::move(scene->objects), "pairs", -1);
    w.frames(1);
    for (const char* use : {"First", "Second"}) {
        pb::GameObject& root = w.obj(use);
        // Reached by position and not by name: unlike the section above, both uses have a part
        // called Inner, so a name would not tell them apart.
        pb::GameObject& inner = root.transform().children()[0]->object();
        pb::GameObject& knob = root.transform().children()[1]->object();
        Target* t = root.behaviour<Target>();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->other, &inner) << use;
        EXPECT_EQ(t->list, (std::vector<pb::GameObject*>{&inner, &knob})) << use;
        EXPECT_TRUE(w.engine->press(knob));
        EXPECT_TRUE(w.engine->release(knob));
        // The knob's binding must reach the Inner beside it. If both knobs were bound to the first
        // one, the second Inner would still be at 0 here.
        EXPECT_EQ(inner.behaviour<Target>()->pressed, 1) << use;
    }
    // From outside both uses the shared name is still ambiguous.
    EXPECT_EQ(error_of(R"({"objects": [{"name": "A", "prefab": "pair"}, {"name": "B", "prefab": "pair"},
                                       {"name": "C", "components": [{"type": "Target", "fields": {"other": "Inner"}}]}]})"),
              R"(22_level.json: objects[2].components[0]: field "other": the name "Inner" is used by 2 objects)");
}

TEST(CheckScenes, TheRunnerValidatesEveryShippedSceneAndFailsOnABrokenOne) {
    const std::string sim = PB_SIM_BINARY;
    // Run without a directory the program checks the shipped scenes, and 0 means that all of them
    // passed.
    EXPECT_EQ(std::system((sim + " --check-scenes > /dev/null").c_str()), 0);
    // This directory holds the broken fixtures used above, 05_broken.json among them, so the check
    // has to fail. The output is thrown away because only the exit code counts.
    const int broken = std::system((sim + " --check-scenes " PB_TEST_FIXTURES "/loader_scenes > /dev/null 2>&1").c_str());
    // std::system returns a wait status, from which the exit code has to be unpacked. Asking for
    // exactly 1 tells a reported fault from a crash, and from the 127 a shell gives for a program
    // it cannot find.
    EXPECT_TRUE(WIFEXITED(broken) && WEXITSTATUS(broken) == 1);
}

TEST(CheckScenes, AButtonBoundToAMissingActionOrComponentFailsTheCheck) {
    struct Case {
        const char* dir;
        int exit_code;
        const char* message;
    };
    // The "wired" directory is valid and must exit with 0. It shows that the command itself works,
    // so the failures of the others come from their scenes.
    const Case cases[] = {
        {"wired", 0, "1 scenes valid"},
        {"unknown_action", 1, "\"menu\" has no action \"oyna\""},
        {"unknown_component", 1, "unknown component \"ana_menu\""},
        {"unknown_material", 1, "objects[1].render: unknown material \"velvet\", expected one of \"plain\", \"grass\""},
        {"unknown_sight", 1, "objects[1].camera.sight: sight: no object named \"Runer\""},
    };
    for (const Case& c : cases) {
        // Standard error is joined to standard output, so the message is found whichever of the
        // two it was written to.
        const std::string command = std::string(PB_SIM_BINARY) + " --check-scenes " PB_TEST_FIXTURES "/check_scenes/" + c.dir + " 2>&1";
        // The status from this helper is compared with the exit code directly, without the
        // unpacking that std::system needs.
        const auto [out, status] = pb_test::run_command(command);
        EXPECT_EQ(status, c.exit_code) << c.dir;
        // Only a part is searched for, since the output may hold the file name and other lines
        // around it.
        EXPECT_NE(out.find(c.message), std::string::npos) << c.dir << ": " << out;
    }
}

}  // namespace
