// One frame of the game around the world's own frame, the same for the window and the headless
// runner: input from a queue (the window's devices, a script or a replay) goes in, the services are
// pumped, the frame runs, and the outcome and the notices come out. Every frame is of the same
// fixed length, so a run recorded here replays to the same state wherever it is played.
//
// Recording: the input of the whole run can go to a file, and the last run of each scene (from its
// load to the next) is kept in a folder as scene_NN.txt. A recording starts with the scene, the
// frame time, the saved values and the assist it started from, and notes where the player's object
// stands every tenth of a second of game time; see host/script.h for the format.
//
// Best runs: when the game says a run is a level's new best, the run so far is kept beside the last
// runs as best_NN.txt (best_NN_assist.txt with the assist). Entering a level that has one races its
// ghost while the settings ask for it; the ghost is reckoned here and drawn by the front end, and
// nothing of it reaches the world. Watching a best run plays it in the world on saved values of its
// own (host/pref_sandbox.h) with recording paused; at its end the player takes over where it ended.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/input_sink.h"
#include "host/ghost.h"
#include "host/make_game.h"
#include "host/script.h"
#include "platform/best_runs.h"

namespace pb_host {

struct FrameResult {
    bool ran = false;            // false while the frame loop waits (a full-screen advert is up)
    bool script_ended = false;   // the script reached its end; no frame ran
    bool quit = false;           // the game asked to quit
    bool scene_changed = false;  // a scene was loaded at the end of the frame (a reload too)
};

class Host final : public pb_engine::InputSink, public pb::BestRuns {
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

    // Input read from a script before each frame, its times counted from the next frame.
    void play(pb_host::Script script);
    // Whether a script is being played (it has not reached its end).
    [[nodiscard]] bool playing() const { return script_.has_value(); }
    // The whole run from now on is written to `file` by finish().
    void record_to(std::filesystem::path file);
    // The last run of each scene goes to `dir`/scene_NN.txt (the one from a file: scene_file.txt).
    void keep_last_runs(std::filesystem::path dir);
    // Each level's best run goes to `dir`/best_NN.txt, and its ghost runs when the level is entered.
    void keep_best_runs(std::filesystem::path dir);
    // Races the ghost of `run` in the scene now loaded, whatever the settings say (the runner's --ghost).
    void race(const pb_host::Script& run);

    FrameResult frame();
    // Writes the recordings; false when one could not be written, with the reasons (one line for
    // each cause, however many recordings it stopped).
    // Runs once; the destructor runs it too.
    bool finish(std::vector<std::string>* errors = nullptr);
    // Writes the recordings as they are so far and goes on recording: for a program that may be
    // stopped without finish() (a page whose tab is closed). False with the reasons.
    bool write_so_far(std::vector<std::string>* errors = nullptr);

    [[nodiscard]] double dt() const { return dt_; }
    [[nodiscard]] std::uint64_t frames() const { return frames_; }
    // Seconds of the frames that ran: the clock of scripts and recordings.
    [[nodiscard]] double run_time() const { return static_cast<double>(frames_) * dt_; }
    // Scaled seconds since the scene now shown was loaded: the clock a ghost runs on.
    [[nodiscard]] double scene_time() const;
    // The notices posted since the last call.
    [[nodiscard]] std::vector<std::string> take_notices();

    // The ghost raced in this scene, if any (never while a best run is watched).
    [[nodiscard]] const GhostRace* ghost() const { return race_ ? &*race_ : nullptr; }
    [[nodiscard]] bool watching() const { return watch_.has_value(); }
    // The player leaves a watched run before its end: the level starts afresh.
    void stop_watching();
    [[nodiscard]] std::filesystem::path best_run_file(int build_index, bool assisted) const;

    // ---- pb::BestRuns -----------------------------------------------------------------------------
    void keep_current(int build_index, bool assisted) override;
    [[nodiscard]] bool has(int build_index, bool assisted) const override;
    void watch(int build_index, bool assisted) override;

    // ---- input, before the next frame: to the engine and into the recordings -----------------------
    // While a best run is watched the player's input goes nowhere.
    bool press(pb::GameObject& button_object) override;
    bool release(pb::GameObject& button_object) override;
    void key(pb::Key key, bool down) override;
    void set_axis(std::string_view name, float value) override;
    void text(std::string_view utf8) override;
    [[nodiscard]] pb::GameObject* find_any(std::string_view name, bool include_inactive) const override;

private:
    struct Recording {
        pb_host::Script script;
        std::uint64_t first_frame = 0;
        double first_game_time = 0;
        double next_sample = 0;  // game time of the next track point, from first_game_time
        std::filesystem::path file;
        bool full = false;  // reached the longest script there is: ended there
    };
    [[nodiscard]] Recording start_recording(std::filesystem::path file) const;
    void note(pb_host::ScriptEvent event);
    void note_track(Recording& r);
    bool room_for(Recording& r, double time) const;
    // Written from the copy, ended at frames_done. False, with the reason, the first time a cause
    // stops a recording; later ones of the same cause are not told again.
    [[nodiscard]] bool write(Recording r, std::uint64_t frames_done, std::string* error);
    [[nodiscard]] std::filesystem::path last_run_file() const;
    void scene_started();
    void begin_watch();
    void end_watch(bool early);

    Game& game_;
    double dt_;
    Hooks hooks_;
    std::uint64_t frames_ = 0;
    std::optional<pb_host::ScriptPlayer> script_;
    std::uint64_t script_first_frame_ = 0;
    std::optional<Recording> whole_, scene_run_;
    std::optional<std::filesystem::path> last_runs_dir_, best_runs_dir_;
    std::vector<std::string> write_errors_;
    std::set<std::string> told_causes_;
    bool unwritten_ = false;  // a recording could not be written
    std::size_t notices_seen_ = 0;
    bool finished_ = false;

    double scene_started_at_ = 0;  // game time
    std::optional<GhostRace> race_;
    std::optional<std::pair<int, pb_host::Script>> raced_;  // a ghost given for one scene
    std::optional<std::pair<int, bool>> watch_asked_;
    std::optional<pb_host::ScriptPlayer> watch_;
    std::uint64_t watch_first_frame_ = 0;
    int watch_scene_ = -1;
    std::optional<pb_engine::SettingsOverrides> overrides_before_watch_;
};

}  // namespace pb_host
