// Shared helpers for tests: a world with the game's registry and an in-memory store, log capture,
// and stepping by frames or seconds.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/memory_prefs.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/url_opener.h"
#include "services/interface_reachability.h"

namespace pb_test {

// Captures log lines for as long as it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    [[nodiscard]] const std::vector<std::string>& lines() const { return lines_; }
    [[nodiscard]] bool contains(const std::string& text) const;
    [[nodiscard]] int count(const std::string& line) const;

private:
    std::vector<std::string> lines_;
};

// A fresh directory under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "pb-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The whole of a file; empty when it cannot be read.
std::string read_file(const std::filesystem::path& file);

// What a shell command printed and how it ended: status is its exit code, or -1 if it could not be
// started or did not exit.
struct CommandOutput {
    std::string out;
    int status = -1;
};
CommandOutput run_command(const std::string& command);

// Keeps the addresses it is handed, in place of a browser.
struct RecordingUrlOpener final : pb::UrlOpener {
    std::vector<std::string> opened;
    void open(const std::string& url) override { opened.push_back(url); }
};

// An engine that reads the machine's network as the game does and opens no address.
struct TestWorld {
    pb::Registry registry;
    pb_engine::MemoryPrefStore prefs;
    pb_services::InterfaceReachability network;
    std::unique_ptr<pb_engine::Engine> engine;

    // with_game: register every game behaviour.
    explicit TestWorld(bool with_game = true);
    // Loads a scene file given as JSON text; fails the test on error.
    void load_json(const std::string& json_text);
    void load_fixture(const std::string& file_name);
    void frames(int n, float dt = 0.02f);
    void seconds(double s, float dt = 0.02f);
    pb::GameObject& obj(const std::string& name);
};

}  // namespace pb_test
