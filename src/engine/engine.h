// The engine: the world and its frame loop.
//
// One call of frame(dt) advances the world by one frame of real time dt, in this order:
//   0. dt is capped at max_frame_seconds; frame time = dt x time scale.
//   1. Creation and start: objects that became active get their creation step (every object of a
//      freshly loaded scene before any start), then behaviours not yet started get their start.
//   2. Physics: scaled time accumulates; for each full 0.02 s: every active behaviour's physics
//      step, one Bullet step, then the contact events of that step (collision begins, trigger
//      entries), pair by pair in a stable order, each to both objects.
//   3. Frame update of every active, enabled, started behaviour, in scene order; then enabled
//      animators advance their sway.
//   4. Delayed calls that have come due on the scaled clock (none while the time scale is 0).
//   5. End of frame: destroyed objects leave the world; then a requested scene load replaces the
//      scene. The time scale, survivors and class statics carry over.
// Input (pointer, keys) is delivered between frames, so a button action runs before step 1 of the
// next frame and a load it requests happens at that frame's step 5.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/input_sink.h"
#include "engine/physics.h"
#include "engine/scheduler.h"
#include "engine/settings_file.h"
#include "engine/world_view.h"
#include "engine/world_access.h"
#include "platform/reachability.h"
#include "platform/registry.h"
#include "platform/url_opener.h"
#include "platform/world.h"

namespace pb_engine {

// The scene files of a folder by build index (NN_role.json), as Engine::set_scene_dir reads them.
[[nodiscard]] std::map<int, std::filesystem::path> scene_catalogue(const std::filesystem::path& dir);

class Engine final : public pb::World, public WorldView, public InputSink, private pb::WorldAccess {
public:
    static constexpr float max_frame_seconds = 0.25f;

    Engine(const pb::Registry& registry, pb::PrefStore& prefs);
    ~Engine() override;

    // ---- scenes -----------------------------------------------------------------------------------
    // Scans a folder for scene files named NN_role.json; NN is the build index.
    void set_scene_dir(const std::filesystem::path& dir);
    [[nodiscard]] const std::map<int, std::filesystem::path>& catalogue() const { return catalogue_; }
    [[nodiscard]] const std::filesystem::path& scene_dir() const { return scene_dir_; }
    // Replaces the scene at once (between frames). On error the current scene stays.
    bool load_now(int build_index, std::string* error);
    bool load_file_now(const std::filesystem::path& file, std::string* error, int build_index = -1);
    // The scene text that build index pb::made_course_scene loads from (a made course, which has
    // no file); `label` begins its load errors ("made course 1234").
    void set_made_course_scene(std::string text, std::string label);
    [[nodiscard]] const std::string& scene_name() const { return scene_name_; }
    // Counts the scenes that replaced the one before, reloads of the same scene included.
    [[nodiscard]] std::uint64_t loads() const { return loads_; }
    [[nodiscard]] const pb::Registry& registry() const { return registry_; }

    // Builds an object by hand in the current scene (tests, tools).
    pb::GameObject& create(std::string name);
    pb::GameObject& create(std::string name, pb::GameObject& parent);
    // Hands objects built elsewhere (the scene loader) to the world. Used by load.
    void adopt_scene(std::vector<std::unique_ptr<pb::GameObject>> objects, std::string name, int build_index);

    // ---- the frame --------------------------------------------------------------------------------------
    void frame(float dt);
    [[nodiscard]] std::uint64_t frame_count() const { return frame_count_; }
    [[nodiscard]] double real_time() const { return real_time_; }
    // Scaled seconds gathered towards the next physics step (a hair below 0 just after one). A
    // replay of a run that began mid-session starts from the same point between steps.
    [[nodiscard]] double physics_phase() const { return physics_accumulator_; }
    void set_physics_phase(double seconds) { physics_accumulator_ = seconds; }

    // ---- input ---------------------------------------------------------------------------------------
    // Pointer press and release on a button object. Returns false when the button ignored it.
    bool press(pb::GameObject& button_object) override;
    bool release(pb::GameObject& button_object) override;
    // Updates the key state and drives the buttons that list the key as a shortcut.
    void key(pb::Key key, bool down) override;
    void set_axis(std::string_view name, float value) override { input_.set_axis(name, value); }
    void text(std::string_view utf8) override { input_.add_text(utf8); }

    // ---- application -----------------------------------------------------------------------------
    [[nodiscard]] bool quit_requested() const { return quit_requested_; }
    // Runs every active behaviour's quit step once.
    void shut_down();
    // The outside world, handed in by whoever makes the game (host/make_game.cpp on a desktop); not
    // owned, and each must outlive the engine. Reachability is asked of its source at most once a
    // second of real time; with no source the network is not reachable. An accepted address goes to
    // the opener; with no opener it is logged and dropped.
    void set_reachability_source(pb::ReachabilitySource* source);
    void set_url_opener(pb::UrlOpener* opener) { url_opener_ = opener; }
    // Forces the reachability (tests, --offline): the source is no longer asked.
    void set_reachability(pb::Reachability r) { forced_reachability_ = r; }
    void set_clock(std::function<pb::LocalDateTime()> clock) { clock_ = std::move(clock); }
    void set_services(pb::Services s) { services_ = s; }
    // The player's settings; until set, defaults kept in memory.
    void set_settings(pb::Settings& s) { settings_ = &s; }
    // Whoever keeps the best runs (not owned); until set, there are none.
    void set_best_runs(pb::BestRuns* runs) { best_runs_ = runs ? runs : &no_best_runs_; }
    void set_courses(pb::Courses* courses) { courses_ = courses ? courses : &no_courses_; }
    // A one-line notice for the player (the front end shows it; the log keeps it).
    void post_notice(const std::string& text);
    // For a line its sender has already logged: shown, not logged twice.
    void post_logged_notice(const std::string& text) { notices_.push_back(text); }
    [[nodiscard]] const std::vector<std::string>& notices() const { return notices_; }

    // ---- what the front end and tools read --------------------------------------------------------
    [[nodiscard]] const std::vector<std::unique_ptr<pb::GameObject>>& objects() const override { return objects_; }
    // The sounds played and stopped since the events were last cleared (at most max_audio_events).
    static constexpr std::size_t max_audio_events = 4096;
    [[nodiscard]] std::vector<pb::AudioEvent>& audio_events() { return audio_events_; }
    [[nodiscard]] Scheduler& scheduler() { return scheduler_; }
    [[nodiscard]] PhysicsWorld& physics() { return physics_; }
    [[nodiscard]] pb::Input& input_state() { return input_; }
    // The active object of that name, or any object of that name when include_inactive is set.
    [[nodiscard]] pb::GameObject* find_any(std::string_view name, bool include_inactive) const override;

    // Where to draw an object: between its poses of the last two physics steps, by how far the
    // scaled clock has run into the next step, so a 60 Hz screen shows 50 Hz physics smoothly.
    // Motion outside the physics steps is drawn as it is; a teleport is drawn where it lands.
    // Only a front end that draws needs the poses; headless runs skip recording them.
    [[nodiscard]] pb::Vec3 drawn_position(const pb::GameObject& object) const override;
    void set_records_drawn_poses(bool on) { records_drawn_poses_ = on; }

    // ---- pb::World ---------------------------------------------------------------------------------------
    pb::GameObject* find(std::string_view name) override { return find_any(name, false); }
    void destroy(pb::GameObject& object) override;
    void keep_across_loads(pb::GameObject& object) override;
    float frame_time() const override { return frame_time_; }
    float time_scale() const override { return time_scale_; }
    void set_time_scale(float scale) override { time_scale_ = scale < 0 ? 0 : scale; }
    double game_time() const override { return game_time_; }
    float real_frame_time() const override { return real_frame_time_; }
    void load_scene(int build_index) override { requested_scene_ = build_index; }
    int scene_index() const override { return scene_index_; }
    const pb::Input& input() const override { return input_; }
    pb::PrefStore& prefs() override { return prefs_; }
    const pb::Services& services() const override { return services_; }
    pb::Settings& settings() override { return *settings_; }
    pb::BestRuns& best_runs() override { return *best_runs_; }
    pb::Courses& courses() override { return *courses_; }
    void quit() override { quit_requested_ = true; }
    void open_url(const std::string& url) override;
    pb::Reachability reachability() const override;
    pb::LocalDateTime local_now() const override;

private:
    // What the engine keeps of each object beside the object itself.
    struct ObjectState {
        bool created = false;
        bool kept = false;  // survives scene loads
        // Where the object stood before and after the latest physics step, for drawing in between.
        pb::Vec3 step_from{}, step_to{};
        bool step_known = false;
        // The animator's sway clip: its clock and the point it sways about.
        double sway_time = 0;
        pb::Vec3 sway_origin{};
        bool sway_started = false;
    };
    ObjectState& state(const pb::GameObject& o) { return states_[o.id()]; }
    [[nodiscard]] const ObjectState* find_state(const pb::GameObject& o) const;

    void object_became_active(pb::GameObject& object) override;
    void schedule_call(pb::Behaviour& owner, pb::Behaviour::MethodKey key,
                       void (*thunk)(pb::Behaviour&, const pb::Behaviour::MethodKey&), double delay) override {
        scheduler_.schedule(owner, key, thunk, delay);
    }
    void cancel_calls(const pb::Behaviour& owner, const pb::Behaviour::MethodKey& key) override {
        scheduler_.cancel(owner, key);
    }
    void audio_event(const pb::AudioEvent& event) override {
        // Kept until the window takes them each frame; a run without sound takes none, so the older
        // half goes once they are many, and an hour headless does not keep every sound it made.
        if (audio_events_.size() >= max_audio_events)
            audio_events_.erase(audio_events_.begin(), audio_events_.begin() + max_audio_events / 2);
        audio_events_.push_back(event);
    }

    void run_creation_and_start();
    void create_object(pb::GameObject& object);
    void dispatch_contacts(const std::vector<NewContact>& contacts);
    void advance_animators();
    void note_step_poses(bool after);
    void end_of_frame();
    void remove_object(pb::GameObject& object);
    void replace_scene(std::vector<std::unique_ptr<pb::GameObject>> objects);
    void register_object(pb::GameObject& object);

    const pb::Registry& registry_;
    pb::PrefStore& prefs_;
    pb::Services services_{};
    SettingsFile own_settings_;
    pb::Settings* settings_ = &own_settings_;
    pb::NoBestRuns no_best_runs_;
    pb::BestRuns* best_runs_ = &no_best_runs_;
    pb::NoCourses no_courses_;
    pb::Courses* courses_ = &no_courses_;
    pb::Input input_;
    Scheduler scheduler_;
    PhysicsWorld physics_;

    std::vector<std::unique_ptr<pb::GameObject>> objects_;  // survivors first, then scene order
    // The objects with behaviours and those with animators, in the order of objects_: the frame's
    // passes skip the many objects that have neither. Rebuilt before a frame after any change.
    std::vector<pb::GameObject*> with_behaviours_, with_animators_;
    bool lists_stale_ = true;
    void refresh_lists();
    std::vector<std::unique_ptr<pb::GameObject>> graveyard_;  // destroyed; freed at the next load
    std::vector<pb::GameObject*> pending_destroy_;
    std::unordered_map<std::uint32_t, ObjectState> states_;  // by object id
    std::vector<pb::AudioEvent> audio_events_;
    std::vector<std::string> notices_;
    std::uint32_t next_id_ = 1;

    std::filesystem::path scene_dir_;
    std::map<int, std::filesystem::path> catalogue_;
    std::string made_scene_text_, made_scene_label_;
    std::string scene_name_;
    int scene_index_ = -1;
    int requested_scene_ = -1;
    std::uint64_t loads_ = 0;

    float time_scale_ = 1;
    float frame_time_ = 0;
    float real_frame_time_ = 0;
    double game_time_ = 0;
    double real_time_ = 0;
    double physics_accumulator_ = 0;
    std::uint64_t frame_count_ = 0;
    bool pending_creation_ = false;
    bool records_drawn_poses_ = false;

    bool quit_requested_ = false;
    bool shut_down_ = false;
    std::optional<pb::Reachability> forced_reachability_;
    pb::ReachabilitySource* reachability_source_ = nullptr;
    mutable pb::Reachability probed_reachability_ = pb::Reachability::not_reachable;
    mutable double probed_at_ = -1;
    pb::UrlOpener* url_opener_ = nullptr;
    std::function<pb::LocalDateTime()> clock_;
};

}  // namespace pb_engine
