// One frame of the game around the world's own frame, the same for the window and the headless
// runner: input from a queue (the window's devices, a script or a replay) goes in, the services are
// pumped, the frame runs, and the outcome and the notices come out. Every frame is of the same
// fixed length, so a run recorded here replays to the same state wherever it is played.
//
// Recording: the input of the whole run can go to a file, and the last run of each scene (from its
// load to the next) is kept in a folder as scene_NN.txt. A recording starts with the scene, the
// frame time and the saved values it started from; see host/script.h for the format.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/make_game.h"
#include "engine/input_sink.h"
#include "host/script.h"

namespace pb_host {

struct FrameResult {
    bool ran = false;            // false while the frame loop waits (a full-screen advert is up)
    bool script_ended = false;   // the script reached its end; no frame ran
    bool quit = false;           // the game asked to quit
    bool scene_changed = false;  // a scene was loaded at the end of the frame (a reload too)
};

class Host final : public pb_engine::InputSink {
public:
    // What the program does about the services around a frame. An empty hook leaves it to the host:
    // no waiting, and the services pumped with the time of the frames run.
    struct Hooks {
        std::function<bool(double dt)> waiting;  // first thing of a frame: true while the game waits
        std::function<void()> pump;              // just before a frame that runs
        std::function<void()> after_frame;       // just after it
    };

    Host(Game& game, double dt, Hooks hooks = {});
    ~Host() override;
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Input read from a script before each frame, at the time of that frame.
    void play(pb_host::Script script);
    // The whole run from now on is written to `file` by finish().
    void record_to(std::filesystem::path file);
    // The last run of each scene goes to `dir`/scene_NN.txt (the one from a file: scene_file.txt).
    void keep_last_runs(std::filesystem::path dir);

    FrameResult frame();
    // Writes the recordings; false with the reasons (one line each) when one could not be written.
    // Runs once; the destructor runs it too.
    bool finish(std::vector<std::string>* errors = nullptr);
    // Writes the recordings as they are so far and goes on recording: for a program that may be
    // stopped without finish() (a page whose tab is closed). False with the reasons.
    bool write_so_far(std::vector<std::string>* errors = nullptr);

    [[nodiscard]] double dt() const { return dt_; }
    [[nodiscard]] std::uint64_t frames() const { return frames_; }
    // Seconds of the frames that ran: the clock of scripts and recordings.
    [[nodiscard]] double run_time() const { return static_cast<double>(frames_) * dt_; }
    // The notices posted since the last call.
    [[nodiscard]] std::vector<std::string> take_notices();

    // ---- input, before the next frame: to the engine and into the recordings -----------------------
    bool press(pb::GameObject& button_object) override;
    bool release(pb::GameObject& button_object) override;
    void key(pb::Key key, bool down) override;
    void set_axis(std::string_view name, float value) override;
    [[nodiscard]] pb::GameObject* find_any(std::string_view name, bool include_inactive) const override;

private:
    struct Recording {
        pb_host::Script script;
        std::uint64_t first_frame = 0;
        std::filesystem::path file;
    };
    [[nodiscard]] Recording start_recording(std::filesystem::path file) const;
    void note(pb_host::ScriptEvent event);
    [[nodiscard]] bool write(Recording& r, std::string* error) const;
    [[nodiscard]] std::filesystem::path last_run_file() const;

    Game& game_;
    double dt_;
    Hooks hooks_;
    std::uint64_t frames_ = 0;
    std::optional<pb_host::ScriptPlayer> script_;
    std::optional<Recording> whole_, scene_run_;
    std::optional<std::filesystem::path> last_runs_dir_;
    std::vector<std::string> write_errors_;
    std::size_t notices_seen_ = 0;
    bool finished_ = false;
};

}  // namespace pb_host
