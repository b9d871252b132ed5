// Every test starts from the game code's statics as a process of its own would: the game an
// earlier test made is gone, and what pointed into it (the games client, the music object) must not
// be followed. ctest runs each test alone; this keeps the whole program runnable at once too.
#include <gtest/gtest.h>

#include "game/game.h"

namespace {

struct FreshStatics : ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { pb_game::reset_statics_for_tests(); }
};

[[maybe_unused]] const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStatics);
    return true;
}();

}  // namespace
