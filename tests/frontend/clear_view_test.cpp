// A view that keeps the runner in sight comes in front of scenery between them, and goes back out
// once it has gone, over a few frames.
#include <gtest/gtest.h>

#include "frontend/scene_renderer.h"

namespace {

using pb_frontend::ClearView;
using pb_frontend::FloorBox;

TEST(ClearView, ComesInFrontOfAWallBetweenAndBackOutOnceItHasGone) {
    const pb::Vec3 runner{0, 1, 10}, camera{0, 5, 4};
    const std::vector<FloorBox> wall{{{-5, -1, 6}, {5, 6, 7}}};  // across the line of sight
    ClearView view;
    const pb::Vec3 at = view.place(runner, camera, wall, 1.0f / 60);
    EXPECT_GT(at.z, 7.0f) << "on the runner's side of the wall";
    EXPECT_LT((at - runner).length(), (camera - runner).length());
    // On the line of sight: the same direction from the runner.
    const pb::Vec3 d0 = (camera - runner) / (camera - runner).length(), d1 = (at - runner) / (at - runner).length();
    EXPECT_GT(d0.dot(d1), 0.9999f);
    // The wall gone, the view eases out and never past the camera.
    const pb::Vec3 first = view.place(runner, camera, {}, 1.0f / 60);
    EXPECT_LT((first - runner).length(), (camera - runner).length() - 0.5f);
    pb::Vec3 last = first;
    for (int i = 0; i < 300; ++i) last = view.place(runner, camera, {}, 1.0f / 60);
    EXPECT_LT((last - camera).length(), 0.01f);
}

TEST(ClearView, IgnoresWhatDoesNotCrossTheLineAndWhatTheRunnerIsIn) {
    const pb::Vec3 runner{0, 1, 10}, camera{0, 5, 4};
    struct Case {
        const char* what;
        FloorBox box;
    };
    const Case cases[] = {
        {"a stand to the side", {{8, -3, 0}, {14, 1, 30}}},
        {"the floor under the runner", {{-4, -1, 0}, {4, 0, 20}}},
        {"a wall behind the runner", {{-5, -1, 12}, {5, 6, 13}}},
        {"a volume the runner is inside", {{-2, -2, 5}, {2, 8, 11}}},
    };
    for (const Case& c : cases) {
        ClearView view;
        EXPECT_EQ(view.place(runner, camera, {c.box}, 1.0f / 60), camera) << c.what;
    }
}

}  // namespace
