/*
 * Gives tests set-up that cleans up after itself, plus ways to run commands and drive an engine.
 * LogCapture and TempDir undo their work in their destructors, so their effect lasts exactly as
 * long as their scope. TestWorld builds the engine on its own registry and store, then loads
 * scenes into it and steps it frame by frame.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/scene_loader.h"
#include "game/game.h"

namespace pb_test {

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

CommandOutput run_command(const std::string& command) {
    CommandOutput r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, pipe)) r.out += buf;
    const int status = pclose(pipe);
    // A command ended by a signal has no exit code and gives -1, the same as one that could not be
    // started.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

LogCapture::LogCapture() {
    // The sink holds a pointer to this object, so the destructor has to remove it before lines_
    // goes away.
    pb::set_log_sink([this](const std::string& line) { lines_.push_back(line); });
}
LogCapture::~LogCapture() { pb::reset_log_sink(); }

bool LogCapture::contains(const std::string& text) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// Matches whole lines only, while contains accepts a part of a line.
int LogCapture::count(const std::string& line) const {
    return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
}

TempDir::TempDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and pattern
    // then holds the real path. If this throws, the destructor does not run, and there is no
    // directory to remove.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The overloads taking an error code report failures there and do not throw, which matters in
    // a destructor.
    std::error_code ec;
    // A test may have made it read-only.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

TestWorld::TestWorld(bool with_game) {
    if (with_game) pb_game::register_all(registry);
    engine = std::make_unique<pb_engine::Engine>(registry, prefs);
    engine->set_reachability_source(&network);
    engine->set_scene_dir(PB_SOURCE_ASSETS "/scenes");
}

void TestWorld::load_json(const std::string& json_text) {
    pb_engine::SceneLoader loader(*engine, PB_SOURCE_ASSETS "/scenes");
    std::string error;
    auto scene = loader.load_text(json_text, "test.json", &error);
    // Leaves the function on failure, before the scene is dereferenced below.
    ASSERT_TRUE(scene) << error;
    engine->adopt_scene(std::move(scene->objects), scene->name, -1);
}

void TestWorld::load_fixture(const std::string& file_name) {
    std::string error;
    ASSERT_TRUE(engine->load_file_now(std::string(PB_TEST_FIXTURES) + "/" + file_name, &error)) << error;
}

void TestWorld::frames(int n, float dt) {
    for (int i = 0; i < n; ++i) engine->frame(dt);
}

void TestWorld::seconds(double s, float dt) {
    // Rounds because the float step is inexact: 1.0 / 0.1f is slightly under 10, and cutting it
    // off would run 9 frames.
    const int n = static_cast<int>(std::lround(s / dt));
    frames(n, dt);
}

pb::GameObject& TestWorld::obj(const std::string& name) {
    pb::GameObject* o = engine->find_any(name, true);
    // Throws because the function returns a reference and so has no null to give back, and gtest's
    // ASSERT macros work only in functions returning void.
    if (!o) throw std::runtime_error("no object " + name);
    return *o;
}

}  // namespace pb_test
