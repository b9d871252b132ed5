// The made course's build index: loaded from the scene text the host hands over, as a file would be.
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

// Uses a shipped prefab, so the text must be read against the game's scene folder.
const char* made_text = R"({"name": "made_course", "objects": [{"name": "Start"}, {"prefab": "gap", "name": "Gap1"}]})";

TEST(MadeScene, LoadsAtItsBuildIndexFromTheTextHandedOver) {
    pb_test::TestWorld w;
    // The second argument is a label for the text. Load errors begin with it, as the last test in
    // this file checks.
    w.engine->set_made_course_scene(made_text, "made course 1234");
    std::string error;
    ASSERT_TRUE(w.engine->load_now(pb::made_course_scene, &error)) << error;
    EXPECT_EQ(w.engine->scene_index(), pb::made_course_scene);
    EXPECT_EQ(w.engine->scene_name(), "made_course");
    EXPECT_NE(w.engine->find_any("Start", true), nullptr);
    EXPECT_NE(w.engine->find_any("Gap1", true), nullptr);
}

TEST(MadeScene, AskedForByTheGameItLoadsAtTheEndOfTheFrame) {
    pb_test::TestWorld w;
    // A scene loaded straight from text has no build index, which the last test sees as -1.
    w.load_json(R"({"objects": [{"name": "Menu"}]})");
    w.engine->set_made_course_scene(made_text, "made course 1234");
    w.engine->load_scene(pb::made_course_scene);
    EXPECT_EQ(w.engine->find("Start"), nullptr);  // not before the frame ends
    w.frames(1);
    EXPECT_EQ(w.engine->scene_index(), pb::made_course_scene);
    EXPECT_EQ(w.engine->find("Menu"), nullptr);
    EXPECT_NE(w.engine->find("Start"), nullptr);
}

TEST(MadeScene, WithoutACourseOrWithABrokenOneTheSceneStaysAndTheErrorSaysWhich) {
    pb_test::TestWorld w;
    w.load_json(R"({"objects": [{"name": "Menu"}]})");
    std::string error;
    // Nothing has been handed over yet, so the load must fail with a message of its own and not as
    // a parse error.
    EXPECT_FALSE(w.engine->load_now(pb::made_course_scene, &error));
    EXPECT_NE(error.find("no course has been made"), std::string::npos) << error;

    w.engine->set_made_course_scene(R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                                    "made course 77");
    EXPECT_FALSE(w.engine->load_now(pb::made_course_scene, &error));
    // The message gives the label and then the path to the faulty entry, so it can be found in the
    // text.
    EXPECT_EQ(error, R"(made course 77: objects[0].components[0]: unknown component "Nope")");
    w.engine->set_made_course_scene("{\"objects\": [", "made course 78");
    EXPECT_FALSE(w.engine->load_now(pb::made_course_scene, &error));
    // Checks just the label at the start; the wording after it is left to the parser.
    EXPECT_EQ(error.rfind("made course 78: ", 0), 0u) << error;
    // Three loads have failed by now. Each must leave the running scene and its index as they
    // were, so a load may not clear the world before the new text has proved good.
    EXPECT_NE(w.engine->find("Menu"), nullptr);
    EXPECT_EQ(w.engine->scene_index(), -1);
}

}  // namespace
