// One run of a course, in this process and thread, stopped as soon as its end is known.
//
// A CourseScene is read once (from a file or from the generator's JSON) and kept as a pattern; each
// CourseRun copies it into a world of its own with nothing saved, feeds input frame by frame at a
// fixed 1/60 s and watches the game's own components. The run ends:
//   completed      the goal, then the completion froze the game (3 s later)
//   fell           the runner touched a failure surface, or can no longer reach anything else
//   out_of_health  the bar is empty (no coins, so no continue: the panel follows 0.7 s later)
//   timed_out      the countdown ran out
//   saved          the keeper stopped the shot (the panel follows 1 s later)
//   no_shot        the runner handed over, the input says no shot can come, and the ball is at
//                  rest or has fallen below everything it could come back from
//   too_far        what is left of the course cannot be run in what is left of the countdown,
//                  even at the fastest speed anything on the course can give the runner
//   frozen         time stopped for another reason (a panel of the game)
//   input_ended    the input ran out while the run went on
//   time_limit     the run went on longer than any course is
// Every early end is one the run can no longer escape, so a run cut early ends as the full run
// would have: cutting changes the cost, never the verdict.
//
// Runs share nothing but the read-only pattern and registry: two threads may run courses at once
// (the game's class statics are per thread, game/game.h).
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "engine/memory_prefs.h"
#include "engine/scene_copy.h"
#include "host/script.h"

namespace pb_game {
class can_sistemi;
class goal_handler;
}
class hareket_küre;
class zamanlayici;
class kalec;

namespace pb_courses {

inline constexpr double frame_seconds = 1.0 / 60.0;

// Thrown out of a run's frame once the making it serves is called off: every run started on a
// thread under a CancelScope (and every job run_jobs hands out from there) checks the flag each
// frame, so a making answers within a frame or two of any of its runs.
struct Cancelled {};

class CancelScope {
public:
    explicit CancelScope(const std::atomic<bool>* flag);
    ~CancelScope();
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;
    // The flag the runs of this thread answer to; null: none.
    [[nodiscard]] static const std::atomic<bool>* current();
    // Throws Cancelled when the current flag is set.
    static void check();

private:
    const std::atomic<bool>* before_;
};

// The game's behaviour types, registered once for the process; read-only after that.
[[nodiscard]] const pb::Registry& game_registry();

// What a run needs to know about the course beyond its objects.
struct CourseFacts {
    float start_z = 0;           // the runner's start
    float zone_z = 0;            // the near face of the shot zone
    float lowest_bottom = 0;     // the lowest point of any collider but the failure surface
    float jump_height = 0;       // how far one jump lifts the runner's centre
    float fastest_push = 0;      // the fastest anything on the course can move the runner, m/s
    float countdown = 0;
};

class CourseScene {
public:
    // `scene_dir` holds the prefabs the scene uses. Null with the loader's reason.
    [[nodiscard]] static std::unique_ptr<CourseScene> from_json(const nlohmann::json& scene,
                                                                const std::filesystem::path& scene_dir,
                                                                std::string* error);
    [[nodiscard]] static std::unique_ptr<CourseScene> from_file(const std::filesystem::path& file, std::string* error);

    [[nodiscard]] const pb_engine::ScenePattern& pattern() const { return *pattern_; }
    [[nodiscard]] const CourseFacts& facts() const { return facts_; }

private:
    CourseScene() = default;
    [[nodiscard]] static std::unique_ptr<CourseScene> from_loaded(std::unique_ptr<pb_engine::LoadedScene> scene,
                                                                  std::string* error);

    std::unique_ptr<pb_engine::ScenePattern> pattern_;
    CourseFacts facts_;
};

enum class RunEnd {
    running, completed, fell, out_of_health, timed_out, saved, no_shot, too_far, frozen, input_ended, time_limit
};
[[nodiscard]] const char* run_end_name(RunEnd end);

class CourseRun {
public:
    explicit CourseRun(const CourseScene& course);
    ~CourseRun();
    CourseRun(const CourseRun&) = delete;
    CourseRun& operator=(const CourseRun&) = delete;

    // Input for the next frame; the frame starts at time().
    [[nodiscard]] pb_engine::InputSink& input() { return *world_; }
    // Tells the run whether input to come can still shoot (a click of the shot button or the shot
    // key); without it a hand-over ends the run. Assumed until told otherwise.
    void set_shot_may_come(bool may) { shot_may_come_ = may; }
    // Tells the run whether input to come can still make the runner jump (Space, the jump button);
    // without it a falling runner is given up sooner. Assumed until told otherwise.
    void set_jump_may_come(bool may) { jump_may_come_ = may; }

    // Runs one frame; false once the end is known (then no frame runs any more).
    bool frame();
    void end_input() { end_ = RunEnd::input_ended; }

    [[nodiscard]] RunEnd end() const { return end_; }
    [[nodiscard]] bool completed() const { return end_ == RunEnd::completed; }
    [[nodiscard]] std::uint64_t frames() const { return frames_; }
    [[nodiscard]] double time() const { return static_cast<double>(frames_) * frame_seconds; }

    [[nodiscard]] const pb::GameObject& runner() const { return *runner_object_; }
    [[nodiscard]] pb::Vec3 runner_position() const;
    [[nodiscard]] pb::Vec3 runner_velocity() const;
    [[nodiscard]] bool runner_airborne() const;  // jumped and not yet back on "Ground"
    [[nodiscard]] bool handed_over() const { return handover_at_ >= 0; }
    [[nodiscard]] double handover_at() const { return handover_at_; }  // run time of the hand-over
    [[nodiscard]] double goal_at() const { return goal_at_; }
    [[nodiscard]] float furthest_z() const { return furthest_z_; }
    [[nodiscard]] int hits() const { return hits_; }
    // Contacts with "engel" objects that began, counted at once (a hit lands 0.3 s later, or never
    // when contacts come close together).
    [[nodiscard]] int hazard_contacts() const;
    [[nodiscard]] const std::string& first_hazard() const;
    [[nodiscard]] float health() const;
    [[nodiscard]] float countdown_left() const;
    [[nodiscard]] float top_speed() const { return top_speed_; }

    [[nodiscard]] pb_engine::Engine& engine() { return *world_; }
    [[nodiscard]] const CourseScene& course() const { return course_; }

private:
    [[nodiscard]] RunEnd judge();

    const CourseScene& course_;
    const std::atomic<bool>* cancel_ = CancelScope::current();
    pb_engine::MemoryPrefStore prefs_;
    std::unique_ptr<pb_engine::Engine> world_;
    pb::GameObject* runner_object_ = nullptr;
    pb::GameObject* ball_ = nullptr;
    pb::GameObject* failed_panel_ = nullptr;
    pb::GameObject* health_panel_ = nullptr;
    hareket_küre* runner_ = nullptr;
    pb_game::can_sistemi* health_ = nullptr;
    zamanlayici* countdown_ = nullptr;
    kalec* keeper_ = nullptr;
    pb_game::goal_handler* goal_ = nullptr;
    RunEnd end_ = RunEnd::running;
    std::uint64_t frames_ = 0;
    double handover_at_ = -1, goal_at_ = -1;
    float furthest_z_ = 0;
    float last_health_ = 0;
    float top_speed_ = 0;
    int hits_ = 0;
    bool shot_may_come_ = true;
    bool jump_may_come_ = true;
    pb::GameObject* fall_watch_ = nullptr;  // the play button a failure surface hides on contact
    class ContactWatch* contacts_ = nullptr; // on the runner, after the game's own behaviours
};

// The outcome of a whole run, for callers that only feed a script.
struct RunResult {
    RunEnd end = RunEnd::running;
    double ended_at = 0;  // run time
    double handover_at = -1, goal_at = -1;
    float furthest_z = 0;
    int hits = 0;
    float health = 0;
    float countdown_left = 0;
    float top_speed = 0;
    [[nodiscard]] bool completed() const { return end == RunEnd::completed; }
};

// Plays `script` until the run ends; the script's own end event ends the input. After a hand-over
// the run is cut when the rest of the script neither clicks the shot button nor holds the shot key.
[[nodiscard]] RunResult play_script(const CourseScene& course, const pb_host::Script& script);

}  // namespace pb_courses
