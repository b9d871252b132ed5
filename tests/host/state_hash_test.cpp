// The determinism check: every shipped script, replayed by the headless runner, ends in the state
// whose hash is kept beside it (NAME.hash). A change that moves any object, or changes a saved
// value, fails here until the new hash is written there on purpose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/state_hash.h"
#include "support/test_support.h"

namespace {

const std::filesystem::path scripts_dir = std::filesystem::path(PB_SOURCE_ASSETS) / "scripts";

std::vector<std::string> shipped_scripts() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(scripts_dir))
        if (e.path().extension() == ".txt") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string run(const std::string& command) { return pb_test::run_command(command).out; }

class ShippedScript : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedScript, EndsInTheStateWhoseHashIsKeptBesideIt) {
    const std::string name = GetParam();
    std::ifstream kept(scripts_dir / (name + ".hash"));
    ASSERT_TRUE(kept) << "no " << name << ".hash beside " << name
                      << ".txt: write one with \"scene N\" and the \"state-hash\" line that "
                         "pitchburst-sim --scene N --script " << name << ".txt --state-hash prints";
    std::string line, scene, hash, verdict;
    while (std::getline(kept, line)) {
        std::istringstream words(line);
        std::string key, value;
        words >> key >> value;
        if (key == "scene") scene = value;
        else if (key == "state-hash") hash = value;
        else if (key == "verdict") verdict = line.substr(line.find(' ') + 1);  // the browser build checks it too
    }
    ASSERT_FALSE(scene.empty()) << name << ".hash names no scene";
    ASSERT_EQ(hash.size(), 16u) << name << ".hash holds no state-hash";
    const std::string out = run(std::string("'") + PB_SIM_BINARY + "' --quiet --state-hash --scene " + scene +
                                " --script '" + (scripts_dir / (name + ".txt")).string() + "' 2>&1");
    const auto at = out.find("state-hash: ");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.substr(at + 12, 16), hash)
        << name << ".txt no longer ends where it did; if the change is meant, write the new hash into " << name
        << ".hash\n"
        << out;
    EXPECT_NE(out.find("\nverdict: " + verdict + "\n"), std::string::npos)
        << name << ".hash keeps the verdict \"" << verdict << "\"; scripts/update_state_hashes.sh writes it\n" << out;
}

INSTANTIATE_TEST_SUITE_P(Determinism, ShippedScript, ::testing::ValuesIn(shipped_scripts()),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

}  // namespace

namespace {

// The hash sees the smallest move of any object, any turn, a change of the active flag and of
// any saved value; the same state always gives the same hash.
TEST(StateHashTest, ChangesWithEveryTransformAndSavedValueAndOnlyWithThem) {
    auto game = pb_host::make_game({});
    pb::GameObject& a = game->engine->create("A");
    game->engine->create("B");
    game->prefs->set_int("Para", 5);
    const std::uint64_t start = pb_host::state_hash(*game);
    EXPECT_EQ(pb_host::state_hash(*game), start);

    struct Change {
        const char* what;
        std::function<void()> make, undo;
    };
    const pb::Vec3 p = a.transform().local_position();
    const std::vector<Change> changes{
        {"a move by the smallest step", [&] { a.transform().set_local_position({std::nextafter(p.x, 1.0f), p.y, p.z}); },
         [&] { a.transform().set_local_position(p); }},
        {"a turn", [&] { a.transform().set_local_euler({0, 1, 0}); }, [&] { a.transform().set_local_rotation({}); }},
        {"a scale", [&] { a.transform().set_local_scale({1, 2, 1}); }, [&] { a.transform().set_local_scale({1, 1, 1}); }},
        {"an inactive object", [&] { a.set_active(false); }, [&] { a.set_active(true); }},
        {"a saved value", [&] { game->prefs->set_int("Para", 6); }, [&] { game->prefs->set_int("Para", 5); }},
    };
    for (const Change& c : changes) {
        c.make();
        EXPECT_NE(pb_host::state_hash(*game), start) << c.what;
        c.undo();
        EXPECT_EQ(pb_host::state_hash(*game), start) << c.what;
    }
}

}  // namespace

namespace {

// A stadium is scenery: objects marked so (and their children) are seen, not played, and no run's
// state depends on them, so placing or moving one changes no hash.
TEST(StateHashTest, LeavesSceneryOut) {
    auto game = pb_host::make_game({});
    game->engine->create("Runner");
    const std::uint64_t bare = pb_host::state_hash(*game);
    pb::GameObject& stadium = game->engine->create("Stadium");
    stadium.set_scenery(true);
    EXPECT_EQ(pb_host::state_hash(*game), bare);
    stadium.transform().set_local_position({0, 3, 190});
    EXPECT_EQ(pb_host::state_hash(*game), bare);
    stadium.set_scenery(false);
    EXPECT_NE(pb_host::state_hash(*game), bare) << "the same object, played, counts";
}

}  // namespace
