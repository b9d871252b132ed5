#include "host/host.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "platform/log.h"

namespace pb_host {

Host::Host(Game& game, double dt, Hooks hooks) : game_(game), dt_(dt), hooks_(std::move(hooks)) {
    notices_seen_ = game_.engine->notices().size();
}

Host::~Host() { finish(); }

void Host::play(pb_host::Script script) { script_.emplace(std::move(script)); }

Host::Recording Host::start_recording(std::filesystem::path file) const {
    Recording r;
    r.file = std::move(file);
    r.first_frame = frames_;
    const pb_engine::Engine& e = *game_.engine;
    if (e.scene_index() >= 0) r.script.scene = e.scene_index();
    r.script.dt = dt_;
    r.script.prefs = game_.prefs->all();
    // What carries over a load: the time scale, the point between physics steps, a held axis.
    if (e.time_scale() != 1) r.script.time_scale = e.time_scale();
    if (e.physics_phase() != 0) r.script.phase = e.physics_phase();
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

std::filesystem::path Host::last_run_file() const {
    const int index = game_.engine->scene_index();
    char name[32];
    if (index >= 0) std::snprintf(name, sizeof name, "scene_%02d.txt", index);
    else std::snprintf(name, sizeof name, "scene_file.txt");
    return *last_runs_dir_ / name;
}

void Host::note(pb_host::ScriptEvent event) {
    for (Recording* r : {whole_ ? &*whole_ : nullptr, scene_run_ ? &*scene_run_ : nullptr}) {
        if (!r) continue;
        event.time = pb_host::recorded_time(static_cast<double>(frames_ - r->first_frame) * dt_);
        r->script.events.push_back(event);
    }
}

FrameResult Host::frame() {
    FrameResult result;
    if (hooks_.waiting && hooks_.waiting(dt_)) return result;
    if (script_ && !script_->apply(*this, run_time())) {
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
    if (result.scene_changed && scene_run_) {
        // The frame that loaded belongs to the scene before; the new scene's run starts after it.
        if (std::string why; !write(*scene_run_, &why)) write_errors_.push_back(why);
        scene_run_ = start_recording(last_run_file());
    }
    return result;
}

bool Host::write(Recording& r, std::string* error) const {
    pb_host::ScriptEvent end;
    end.kind = pb_host::ScriptEvent::Kind::end;
    end.time = pb_host::recorded_time(static_cast<double>(frames_ - r.first_frame) * dt_);
    r.script.events.push_back(end);
    std::error_code ec;
    if (r.file.has_parent_path()) std::filesystem::create_directories(r.file.parent_path(), ec);
    // Written beside and renamed over, so a crash never leaves half a recording.
    const std::filesystem::path part = r.file.string() + ".part";
    {
        std::ofstream out(part, std::ios::trunc);
        out << r.script.to_text();
        out.flush();
        if (!out) {
            if (error) *error = "could not write the recording " + r.file.string();
            std::filesystem::remove(part, ec);
            return false;
        }
    }
    std::filesystem::rename(part, r.file, ec);
    if (ec) {
        if (error) *error = "could not write the recording " + r.file.string() + ": " + ec.message();
        std::filesystem::remove(part, ec);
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
        if (std::string why; !write(**r, &why)) all.push_back(why);
        r->reset();
    }
    for (const std::string& line : all) pb::debug_log(line);
    const bool ok = all.empty();
    if (errors) *errors = std::move(all);
    return ok;
}

bool Host::write_so_far(std::vector<std::string>* errors) {
    std::vector<std::string> all;
    for (const std::optional<Recording>* r : {&whole_, &scene_run_}) {
        if (!*r || finished_) continue;
        Recording copy = **r;  // writing ends a recording with its end event; this one goes on
        if (std::string why; !write(copy, &why)) all.push_back(why);
    }
    for (const std::string& line : all) pb::debug_log(line);
    const bool ok = all.empty();
    if (errors) *errors = std::move(all);
    return ok;
}

std::vector<std::string> Host::take_notices() {
    const auto& all = game_.engine->notices();
    std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(notices_seen_, all.size())), all.end());
    notices_seen_ = all.size();
    return fresh;
}

// ---- input ------------------------------------------------------------------------------------------------

bool Host::press(pb::GameObject& o) {
    pb_host::ScriptEvent e;
    e.kind = pb_host::ScriptEvent::Kind::press;
    e.target = o.name();
    note(std::move(e));
    return game_.engine->press(o);
}

bool Host::release(pb::GameObject& o) {
    pb_host::ScriptEvent e;
    e.kind = pb_host::ScriptEvent::Kind::release;
    e.target = o.name();
    note(std::move(e));
    return game_.engine->release(o);
}

void Host::key(pb::Key k, bool down) {
    pb_host::ScriptEvent e;
    e.kind = down ? pb_host::ScriptEvent::Kind::key_down : pb_host::ScriptEvent::Kind::key_up;
    e.key = k;
    note(std::move(e));
    game_.engine->key(k, down);
}

void Host::set_axis(std::string_view name, float value) {
    pb_host::ScriptEvent e;
    e.kind = pb_host::ScriptEvent::Kind::axis;
    e.target = std::string(name);
    e.value = value;
    note(std::move(e));
    game_.engine->set_axis(name, value);
}

pb::GameObject* Host::find_any(std::string_view name, bool include_inactive) const {
    return game_.engine->find_any(name, include_inactive);
}

}  // namespace pb_host
