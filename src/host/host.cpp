#include "host/host.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "base/numbers.h"
#include "base/safe_files.h"
#include "platform/log.h"
#include "platform/text.h"

namespace pb_host {

namespace {

// The player's object: the runner, then the shot ball that takes over from it.
pb::GameObject* player_object(const pb_engine::Engine& engine) {
    for (const auto& o : engine.objects())
        if (!o->destroyed() && o->tag() == "Player" && o->active_in_hierarchy()) return o.get();
    return nullptr;
}

}  // namespace

Host::Host(Game& game, double dt, Hooks hooks) : game_(game), dt_(dt), hooks_(std::move(hooks)) {
    notices_seen_ = game_.engine->notices().size();
    scene_started_at_ = game_.engine->game_time();
}

Host::~Host() {
    finish();
    if (best_runs_dir_) game_.engine->set_best_runs(nullptr);
}

void Host::play(pb_host::Script script) {
    script_.emplace(std::move(script));
    script_first_frame_ = frames_;
}

Host::Recording Host::start_recording(std::filesystem::path file) const {
    Recording r;
    r.file = std::move(file);
    r.first_frame = frames_;
    const pb_engine::Engine& e = *game_.engine;
    r.first_game_time = e.game_time();
    if (e.scene_index() >= 0) r.script.scene = e.scene_index();
    r.script.dt = dt_;
    r.script.prefs = game_.prefs->all();
    // What carries over a load: the time scale, the point between physics steps, a held axis.
    if (e.time_scale() != 1) r.script.time_scale = e.time_scale();
    if (e.physics_phase() != 0) r.script.phase = e.physics_phase();
    // The level about to start takes the assist from the settings as they are now.
    r.script.assist = game_.engine->settings().values().assist;
    if (const float v = e.input().axis("Vertical"); v != 0) {
        pb_host::ScriptEvent axis;
        axis.kind = pb_host::ScriptEvent::Kind::axis;
        axis.target = "Vertical";
        axis.value = v;
        r.script.events.push_back(axis);
    }
    return r;
}

void Host::record_to(std::filesystem::path file) { whole_ = start_recording(std::move(file)); }

void Host::keep_last_runs(std::filesystem::path dir) {
    last_runs_dir_ = std::move(dir);
    scene_run_ = start_recording(last_run_file());
}

void Host::keep_best_runs(std::filesystem::path dir) {
    best_runs_dir_ = std::move(dir);
    game_.engine->set_best_runs(this);
    // The best runs are kept from the last-run recording of their scene.
    if (!scene_run_) scene_run_ = start_recording(last_run_file());
    scene_started();
}

void Host::race(const pb_host::Script& run) {
    raced_.emplace(game_.engine->scene_index(), run);
    scene_started();
}

std::filesystem::path Host::last_run_file() const {
    const int index = game_.engine->scene_index();
    char name[32];
    if (index >= 0) std::snprintf(name, sizeof name, "scene_%02d.txt", index);
    else std::snprintf(name, sizeof name, "scene_file.txt");
    return (last_runs_dir_ ? *last_runs_dir_ : best_runs_dir_.value_or(".")) / name;
}

std::filesystem::path Host::best_run_file(int build_index, bool assisted) const {
    char name[80];
    // Every made course is loaded at one build index: its best run goes by the course's seed.
    if (build_index == pb::made_course_scene)
        std::snprintf(name, sizeof name, assisted ? "best_course_%llu_assist.txt" : "best_course_%llu.txt",
                      static_cast<unsigned long long>(game_.engine->courses().playing()));
    else std::snprintf(name, sizeof name, assisted ? "best_%02d_assist.txt" : "best_%02d.txt", build_index);
    return best_runs_dir_.value_or(".") / name;
}

double Host::scene_time() const { return game_.engine->game_time() - scene_started_at_; }

// A recording is a script: past the longest one the game reads it would not play back. The header's
// lines, the end and a line to spare count too. The first event with no room ends the recording.
bool Host::room_for(Recording& r, double time) const {
    if (r.full) return false;
    const std::size_t lines = r.script.events.size() + r.script.prefs.size() + 8;
    if (lines < static_cast<std::size_t>(pb_host::Script::max_lines) && time <= pb_host::Script::max_time) return true;
    r.full = true;
    pb_host::ScriptEvent end;
    end.kind = pb_host::ScriptEvent::Kind::end;
    end.time = std::min(time, pb_host::Script::max_time);
    r.script.events.push_back(end);
    pb::debug_log("The recording " + r.file.filename().string() + " ends at " + pb_base::format_fixed(end.time, 2) +
                  " s: a script holds at most " + std::to_string(pb_host::Script::max_lines) + " lines and " +
                  pb_base::format_fixed(pb_host::Script::max_time, 0) + " s");
    return false;
}

void Host::note(pb_host::ScriptEvent event) {
    for (Recording* r : {whole_ ? &*whole_ : nullptr, scene_run_ ? &*scene_run_ : nullptr}) {
        if (!r) continue;
        event.time = pb_host::recorded_time(static_cast<double>(frames_ - r->first_frame) * dt_);
        if (room_for(*r, event.time)) r->script.events.push_back(event);
    }
}

void Host::note_track(Recording& r) {
    if (r.full) return;
    const double g = game_.engine->game_time() - r.first_game_time;
    if (g + 1e-9 < r.next_sample) return;
    while (r.next_sample <= g + 1e-9) r.next_sample += Ghost::sample_period;
    const pb::GameObject* player = player_object(*game_.engine);
    if (!player) return;
    pb_host::ScriptEvent e;
    e.kind = pb_host::ScriptEvent::Kind::track;
    // Where the frame that just ran left it, so after the frame: the next frame's events come later.
    e.time = pb_host::recorded_time(static_cast<double>(frames_ - r.first_frame) * dt_);
    e.game_time = std::floor(g * 1000 + 0.5) / 1000;
    e.position = player->transform().position();
    if (room_for(r, e.time)) r.script.events.push_back(e);
}

// Only levels have best runs; a ghost of the mode the level will take from the settings.
void Host::scene_started() {
    scene_started_at_ = game_.engine->game_time();
    race_.reset();
    const int scene = game_.engine->scene_index();
    if (raced_ && raced_->first == scene) {
        if (auto g = Ghost::from(raced_->second)) race_.emplace(std::move(*g));
        return;
    }
    if (!best_runs_dir_ || !game_.engine->settings().values().ghost) return;
    const std::filesystem::path file = best_run_file(scene, game_.engine->settings().values().assist);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return;
    std::string why;
    auto run = pb_host::Script::parse_file(file.string(), &why);
    if (!run) {
        pb::debug_log("Best run not raced: " + why);
        return;
    }
    if (auto g = Ghost::from(*run)) race_.emplace(std::move(*g));
}

FrameResult Host::frame() {
    FrameResult result;
    if (hooks_.waiting && hooks_.waiting(dt_)) return result;
    if (watch_asked_ && !watch_) begin_watch();
    if (watch_) {
        if (!watch_->apply(*game_.engine, static_cast<double>(frames_ - watch_first_frame_) * dt_)) end_watch(false);
    } else if (script_ && !script_->apply(*this, static_cast<double>(frames_ - script_first_frame_) * dt_)) {
        script_.reset();
        result.script_ended = true;
        return result;
    }
    if (hooks_.pump) hooks_.pump();
    else game_.services->pump(run_time());
    pb_engine::Engine& e = *game_.engine;
    const std::uint64_t loads = e.loads();
    e.frame(static_cast<float>(dt_));
    ++frames_;
    result.ran = true;
    if (hooks_.after_frame) hooks_.after_frame();
    result.quit = e.quit_requested();
    result.scene_changed = e.loads() != loads;
    if (watch_) return result;
    if (result.scene_changed) {
        if (scene_run_) {
            // The frame that loaded belongs to the scene before; the new scene's run starts after it.
            if (std::string why; !write(*scene_run_, frames_, &why) && !why.empty()) write_errors_.push_back(why);
            scene_run_ = start_recording(last_run_file());
        }
        scene_started();
    } else {
        for (Recording* r : {whole_ ? &*whole_ : nullptr, scene_run_ ? &*scene_run_ : nullptr})
            if (r) note_track(*r);
        if (race_) {
            const pb::GameObject* player = player_object(e);
            race_->follow(player ? std::optional<pb::Vec3>(player->transform().position()) : std::nullopt, scene_time());
        }
    }
    return result;
}

bool Host::write(Recording r, std::uint64_t frames_done, std::string* error) {
    if (!r.full) {
        pb_host::ScriptEvent end;
        end.kind = pb_host::ScriptEvent::Kind::end;
        end.time = std::min(pb_host::recorded_time(static_cast<double>(frames_done - r.first_frame) * dt_),
                            pb_host::Script::max_time);
        r.script.events.push_back(end);
    }
    std::error_code ec;
    if (r.file.has_parent_path()) std::filesystem::create_directories(r.file.parent_path(), ec);
    // A link in the recording's place is moved aside and told once; the file it names is not touched.
    std::string why;
    if (const auto moved = pb_base::move_link_aside(r.file, &why))
        game_.engine->post_notice(pb::player_text_with(
            "Recordings: {0} was a link to {1}, which the game does not follow; kept the link as {2} and wrote the run in its place",
            {r.file.filename().string(), moved->target, moved->aside.filename().string()}));
    // Written beside and renamed over, so a crash never leaves half a recording.
    if (!why.empty() || !pb_base::write_whole_file(r.file, r.script.to_text(), &why, ".part", false)) {
        // Told once for its cause, however many recordings it stops.
        const std::string cause = pb_base::write_cause(why.substr(why.rfind(": ") + 2));
        unwritten_ = true;
        if (told_causes_.insert(cause).second && error)
            *error = "could not write the recording " + r.file.string() + ": " + cause;
        return false;
    }
    return true;
}

bool Host::finish(std::vector<std::string>* errors) {
    if (finished_) return true;
    finished_ = true;
    std::vector<std::string> all = std::move(write_errors_);
    for (std::optional<Recording>* r : {&whole_, &scene_run_}) {
        if (!*r) continue;
        if (std::string why; !write(**r, frames_, &why) && !why.empty()) all.push_back(why);
        r->reset();
    }
    for (const std::string& line : all) pb::debug_log(line);
    const bool ok = !unwritten_;
    if (errors) *errors = std::move(all);
    return ok;
}

bool Host::write_so_far(std::vector<std::string>* errors) {
    std::vector<std::string> all;
    bool ok = true;
    for (const std::optional<Recording>* r : {&whole_, &scene_run_}) {
        if (!*r || finished_) continue;
        // Written from a copy, ended where the run now stands; the recording itself goes on.
        if (std::string why; !write(**r, frames_, &why)) {
            ok = false;
            if (!why.empty()) all.push_back(why);
        }
    }
    for (const std::string& line : all) pb::debug_log(line);
    if (errors) *errors = std::move(all);
    return ok;
}

std::vector<std::string> Host::take_notices() {
    const auto& all = game_.engine->notices();
    std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(notices_seen_, all.size())), all.end());
    notices_seen_ = all.size();
    return fresh;
}

// ---- best runs ------------------------------------------------------------------------------------------

void Host::keep_current(int build_index, bool assisted) {
    if (watch_ || !best_runs_dir_ || !scene_run_ || game_.engine->scene_index() != build_index) return;
    // Asked from inside a frame: that frame is part of the run.
    Recording best = *scene_run_;
    best.file = best_run_file(build_index, assisted);
    if (std::string why; !write(std::move(best), frames_ + 1, &why) && !why.empty()) {
        pb::debug_log(why);
        game_.engine->post_logged_notice("The best run could not be kept: " + why);
    }
}

bool Host::has(int build_index, bool assisted) const {
    if (!best_runs_dir_) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(best_run_file(build_index, assisted), ec);
}

void Host::watch(int build_index, bool assisted) {
    if (!watch_ && has(build_index, assisted)) watch_asked_.emplace(build_index, assisted);
}

void Host::begin_watch() {
    const auto [scene, assisted] = *watch_asked_;
    watch_asked_.reset();
    std::string why;
    auto run = pb_host::Script::parse_file(best_run_file(scene, assisted).string(), &why);
    pb_engine::Engine& e = *game_.engine;
    // A made course has no file in the catalogue: the engine holds its text.
    if (!run || (!e.catalogue().count(scene) && scene != pb::made_course_scene)) {
        e.post_notice("The best run cannot be played: " + (run ? "no scene " + std::to_string(scene) : why));
        return;
    }
    game_.sandbox->enter(run->prefs);
    if (game_.settings) {
        overrides_before_watch_ = game_.settings->overrides();
        pb_engine::SettingsOverrides o = *overrides_before_watch_;
        o.assist = run->assist;
        game_.settings->set_overrides(o);
    }
    if (!e.load_now(scene, &why)) {
        e.post_notice("The best run cannot be played: " + why);
        end_watch(false);
        return;
    }
    pb_host::start_like(e, *run);
    if (!run->time_scale) e.set_time_scale(1);
    if (!run->phase) e.set_physics_phase(0);
    e.input_state() = pb::Input{};
    race_.reset();
    watch_scene_ = scene;
    watch_first_frame_ = frames_;
    watch_.emplace(std::move(*run));
}

void Host::end_watch(bool early) {
    watch_.reset();
    game_.sandbox->leave();
    if (game_.settings && overrides_before_watch_) game_.settings->set_overrides(*overrides_before_watch_);
    overrides_before_watch_.reset();
    pb_engine::Engine& e = *game_.engine;
    e.input_state() = pb::Input{};
    if (early) {
        // Mid-run on saved values of its own: the level starts again on the player's.
        std::string why;
        if (!e.load_now(watch_scene_, &why)) pb::debug_log("Level not reloaded after watching: " + why);
        e.set_time_scale(1);
    }
    if (scene_run_) scene_run_ = start_recording(last_run_file());
    scene_started();
}

void Host::stop_watching() {
    if (watch_) end_watch(true);
}

// ---- input ------------------------------------------------------------------------------------------------

bool Host::press(pb::GameObject& o) {
    if (watch_) return false;
    pb_host::ScriptEvent e;
    e.kind = pb_host::ScriptEvent::Kind::press;
    e.target = o.name();
    note(std::move(e));
    return game_.engine->press(o);
}

bool Host::release(pb::GameObject& o) {
    if (watch_) return false;
    pb_host::ScriptEvent e;
    e.kind = pb_host::ScriptEvent::Kind::release;
    e.target = o.name();
    note(std::move(e));
    return game_.engine->release(o);
}

void Host::key(pb::Key k, bool down) {
    // A key let go while watching still lets go, so nothing stays held when the player takes over.
    if (watch_ && down) return;
    pb_host::ScriptEvent e;
    e.kind = down ? pb_host::ScriptEvent::Kind::key_down : pb_host::ScriptEvent::Kind::key_up;
    e.key = k;
    if (!watch_) note(std::move(e));
    game_.engine->key(k, down);
}

void Host::set_axis(std::string_view name, float value) {
    if (watch_) return;
    pb_host::ScriptEvent e;
    e.kind = pb_host::ScriptEvent::Kind::axis;
    e.target = std::string(name);
    e.value = value;
    note(std::move(e));
    game_.engine->set_axis(name, value);
}

void Host::text(std::string_view utf8) {
    if (watch_) return;
    pb_host::ScriptEvent e;
    e.kind = pb_host::ScriptEvent::Kind::text;
    e.target = std::string(utf8);
    note(std::move(e));
    game_.engine->text(utf8);
}

pb::GameObject* Host::find_any(std::string_view name, bool include_inactive) const {
    return game_.engine->find_any(name, include_inactive);
}

}  // namespace pb_host
