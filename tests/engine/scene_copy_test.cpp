// A copy of a loaded scene is that scene again: the same objects wired to each other, not to the
// pattern, and a run on a copy goes exactly where a run on a fresh load goes.
#include "engine/scene_copy.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "support/test_support.h"

namespace {

// Checks that a loaded scene can be turned into a pattern and that copies of it stand on their
// own. pattern_of loads JSON text through the scene loader and hands the result to
// ScenePattern::from; the tests then copy the pattern into an engine with adopt_scene. One test
// compares the pointers and bindings of each copy, one runs a copy beside a fresh load frame by
// frame, and one has a scene refused because it refers to an object outside itself.
class Wired : public pb::Behaviour {
public:
    pb::GameObject* target = nullptr;
    std::vector<pb::GameObject*> list;
    pb::Button* button = nullptr;
    float speed = 0;
    int hits = 0;
    void hit() { ++hits; }
};

// Links run down to a child, back to the owner itself and forward to an object that stands later
// in the file. Leaf is inactive and its component disabled, so the test also sees whether a copy
// keeps those flags.
const char* wired_scene = R"({"name": "wired", "objects": [
  {"name": "Root", "position": [1, 2, 3], "rotation": [10, 20, 30], "tag": "Ground",
   "collider": {"size": [2, 1, 2], "friction": 0.3},
   "components": [{"type": "Wired", "fields": {"target": "Leaf", "list": ["Root", "Leaf"], "button": "Press", "speed": 2.5}}],
   "children": [{"name": "Leaf", "active": false, "position": [0, 1, 0], "components": [{"type": "Wired", "enabled": false}]}]},
  {"name": "Press", "button": {"on_click": ["Root.Wired.hit"], "keys": ["K"]}}
]})";

// The two failures go different ways: a scene that does not load fails the test here with its
// reason, while a refusal by ScenePattern::from is left to the caller, through the null result and
// `error`.
std::unique_ptr<pb_engine::ScenePattern> pattern_of(pb_test::TestWorld& w, const std::string& text,
                                                    std::string* error = nullptr) {
    pb_engine::SceneLoader loader(*w.engine, PB_SOURCE_ASSETS "/scenes");
    std::string why;
    auto scene = loader.load_json(nlohmann::json::parse(text), "test.json", &why);
    EXPECT_TRUE(scene) << why;
    return pb_engine::ScenePattern::from(std::move(scene), error);
}

TEST(ScenePatternTest, ACopyIsWiredToItselfAndNotToThePattern) {
    pb_test::TestWorld loading(false);
    loading.registry.add<Wired>("Wired")
        .field("target", &Wired::target)
        .field("list", &Wired::list)
        .field("button", &Wired::button)
        .field("speed", &Wired::speed)
        .action("hit", &Wired::hit);
    auto pattern = pattern_of(loading, wired_scene);
    ASSERT_TRUE(pattern);

    // A second engine over the same registry. The pattern was loaded for the other engine, so a
    // pointer carried over unchanged would match none of the objects found here.
    pb_engine::MemoryPrefStore prefs;
    pb_engine::Engine world(loading.registry, prefs);
    // The second round shows that the pattern outlives a copy and that adopting replaces the scene
    // before it: the count is again Root, Leaf and Press, 3 and not 6.
    for (int copy = 0; copy < 2; ++copy) {
        SCOPED_TRACE("copy " + std::to_string(copy));
        world.adopt_scene(pattern->copy(world, loading.registry), pattern->name(), -1);
        ASSERT_EQ(world.objects().size(), 3u);
        pb::GameObject& root = *world.find_any("Root", true);
        pb::GameObject& leaf = *world.find_any("Leaf", true);
        pb::GameObject& press = *world.find_any("Press", true);
        EXPECT_EQ(&root.world(), &world);
        EXPECT_EQ(root.tag(), "Ground");
        EXPECT_EQ(leaf.transform().parent(), &root.transform());
        EXPECT_FALSE(leaf.active_self());
        EXPECT_FLOAT_EQ(root.collider()->friction, 0.3f);
        EXPECT_EQ(&root.collider()->object(), &root);
        const auto* w = dynamic_cast<Wired*>(root.behaviours()[0].get());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->target, &leaf);
        EXPECT_EQ(w->list, (std::vector<pb::GameObject*>{&root, &leaf}));
        EXPECT_EQ(w->button, press.button());
        EXPECT_FLOAT_EQ(w->speed, 2.5f);
        EXPECT_FALSE(leaf.behaviours()[0]->enabled());
        // The binding calls this copy's behaviour, and the key still drives the button.
        world.key(pb::Key::k, true);
        world.key(pb::Key::k, false);
        // Key down and key up make one click. Had the second copy been bound to the pattern or to
        // the first copy, its own counter would still be 0.
        EXPECT_EQ(w->hits, 1);
    }
}

TEST(ScenePatternTest, ACopyRunsExactlyAsAFreshLoad) {
    // A missing fixture reads as empty text, on which the JSON parser throws, so the test cannot
    // pass without it.
    std::ifstream in(std::string(PB_TEST_FIXTURES) + "/hazards_platform.json");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A sliding platform that reverses at its markers and a ball that falls onto it.
    auto scene = nlohmann::json::parse(text);
    scene["objects"].push_back(nlohmann::json::parse(
        R"({"name": "Ball", "position": [0.3, 2, 0.1], "collider": {"shape": "sphere", "size": 0.5}, "body": {"mass": 1}})"));
    pb_test::TestWorld loaded;
    loaded.load_json(scene.dump());
    pb_test::TestWorld copied;
    auto pattern = pattern_of(copied, scene.dump());
    ASSERT_TRUE(pattern);
    copied.engine->adopt_scene(pattern->copy(*copied.engine, copied.registry), pattern->name(), -1);
    // 300 frames of 1/60 second are five seconds of play, time for a small difference to grow.
    for (int f = 0; f < 300; ++f) {
        loaded.engine->frame(1.0f / 60);
        copied.engine->frame(1.0f / 60);
    }
    for (const char* name : {"Platform", "Ball"}) {
        const pb::Vec3 a = loaded.obj(name).transform().position();
        const pb::Vec3 b = copied.obj(name).transform().position();
        // Exact equality is meant: a tolerance would hide a slight difference in state or in the
        // order of objects.
        EXPECT_EQ(a.x, b.x) << name;
        EXPECT_EQ(a.y, b.y) << name;
        EXPECT_EQ(a.z, b.z) << name;
    }
    // Without this, two worlds in which nothing moves would pass as well.
    EXPECT_NE(loaded.obj("Platform").transform().position().x, 0.0f) << "the platform moved";
}

TEST(ScenePatternTest, AScenePointingOutsideItselfIsNoPattern) {
    pb_test::TestWorld w;
    // Keeper is already in the world, so the name resolves and the scene itself loads. The refusal
    // then comes from building the pattern, which is the step under test.
    w.load_json(R"({"objects": [{"name": "Keeper", "collider": {"size": [1, 1, 1]}}]})");
    std::string error;
    auto pattern = pattern_of(w, R"({"name": "outside", "objects": [{"name": "Rail",
        "components": [{"type": "platform1", "fields": {"platform": "Keeper", "platform_hiz": 2}}]}]})", &error);
    EXPECT_FALSE(pattern);
    // The message starts with the scene's own "name", not with the file name given to the loader.
    EXPECT_EQ(error, "outside: field \"platform\" refers to an object outside the scene");
}

}  // namespace
