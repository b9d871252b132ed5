/*
 * Owns the game objects and carries them from load to removal. A load parses a scene first and
 * only then swaps it in through adopt_scene and replace_scene, which raise pending_creation_ so
 * that the next frame creates and starts the newcomers. Behaviours can add, destroy or deactivate
 * objects in the middle of a pass, so the passes index their lists, test each object again, and
 * leave removal to end_of_frame. Destroyed objects then wait in graveyard_ until the next scene
 * swap, which keeps raw pointers to them usable meanwhile.
 */
#include "engine/engine.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>

#include "engine/scene_loader.h"
#include "engine/shown_text.h"
#include "platform/log.h"

namespace pb_engine {

Engine::Engine(const pb::Registry& registry, pb::PrefStore& prefs) : registry_(registry), prefs_(prefs) {
    // The scheduler gets the address of the scaled clock, so delayed calls slow down and stop with
    // the time scale.
    scheduler_.set_clock(&game_time_);
}

Engine::~Engine() {
    // Members are destroyed in reverse order of declaration, so objects_ would go before physics_
    // and scheduler_. Clearing these two first makes them let go while the objects still exist.
    scheduler_.clear();
    physics_.clear();
}

// ---- scenes -------------------------------------------------------------------------------------------

void Engine::set_scene_dir(const std::filesystem::path& dir) {
    scene_dir_ = dir;
    catalogue_ = scene_catalogue(dir);
}

// A folder that can't be opened sets ec and yields an empty catalogue. The map sorts by index, and
// when two names share their two digits the one visited last keeps the entry.
std::map<int, std::filesystem::path> scene_catalogue(const std::filesystem::path& dir) {
    std::map<int, std::filesystem::path> catalogue;
    std::error_code ec;
    // NN_role.json: two digits, an underscore, a role of letters, digits and underscores.
    auto index_of = [](const std::string& file) -> int {
        // Nine is the shortest name that fits: two digits, an underscore, one role character and
        // the five of ".json".
        if (file.size() < 9 || file.compare(file.size() - 5, 5, ".json") != 0) return -1;
        if (!std::isdigit(static_cast<unsigned char>(file[0])) || !std::isdigit(static_cast<unsigned char>(file[1])) ||
            file[2] != '_')
            return -1;
        for (std::size_t i = 3; i + 5 < file.size(); ++i)
            if (!std::isalnum(static_cast<unsigned char>(file[i])) && file[i] != '_') return -1;
        // For example, "07_menu.json" gives 7 and "12_menu.json" gives 12, so an index lies
        // between 0 and 99 and -1 is free to mean no match.
        return (file[0] - '0') * 10 + (file[1] - '0');
    };
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const int index = index_of(entry.path().filename().string());
        if (entry.is_regular_file() && index >= 0) catalogue[index] = entry.path();
    }
    return catalogue;
}

void Engine::set_made_course_scene(std::string text, std::string label) {
    made_scene_text_ = std::move(text);
    made_scene_label_ = std::move(label);
}

// Both paths build the whole scene before adopt_scene touches the world, which is why a failed
// load leaves the current scene running.
bool Engine::load_now(int build_index, std::string* error) {
    if (build_index == pb::made_course_scene) {
        if (made_scene_text_.empty()) {
            if (error) *error = "no course has been made to load at build index " + std::to_string(build_index);
            return false;
        }
        SceneLoader loader(*this, scene_dir_);
        std::string err;
        auto scene = loader.load_text(made_scene_text_, made_scene_label_, &err);
        if (!scene) {
            if (error) *error = err;
            return false;
        }
        adopt_scene(std::move(scene->objects), scene->name, build_index);
        return true;
    }
    auto it = catalogue_.find(build_index);
    if (it == catalogue_.end()) {
        if (error) *error = "no scene with build index " + std::to_string(build_index);
        return false;
    }
    return load_file_now(it->second, error, build_index);
}

bool Engine::load_file_now(const std::filesystem::path& file, std::string* error, int build_index) {
    // Without a scene folder, the file's own folder serves as the loader's base.
    SceneLoader loader(*this, scene_dir_.empty() ? file.parent_path() : scene_dir_);
    std::string err;
    auto scene = loader.load(file, &err);
    if (!scene) {
        if (error) *error = err;
        return false;
    }
    adopt_scene(std::move(scene->objects), scene->name, build_index);
    return true;
}

void Engine::adopt_scene(std::vector<std::unique_ptr<pb::GameObject>> objects, std::string name, int build_index) {
    replace_scene(std::move(objects));
    ++loads_;
    scene_name_ = std::move(name);
    scene_index_ = build_index;
}

// Sorts the old objects into survivors and the rest, unlinks the two groups, frees the rest, then
// appends the newcomers. Everything that refers to an object by address or id has to be cleared
// before that object is freed.
void Engine::replace_scene(std::vector<std::unique_ptr<pb::GameObject>> incoming) {
    // The old scene goes: its pending calls, bodies and objects. Survivors stay, in front.
    std::vector<std::unique_ptr<pb::GameObject>> kept;
    auto kept_alive = [this](const pb::GameObject& o) {
        const ObjectState* st = find_state(o);
        return st && st->kept && !o.destroyed();
    };
    for (auto& o : objects_) {
        if (kept_alive(*o)) {
            kept.push_back(std::move(o));
            continue;
        }
        for (const auto& b : o->behaviours()) scheduler_.drop_owner(*b);
        physics_.remove(*o);
        states_.erase(o->id());
    }
    // These left the physics world in remove_object already, so only calls scheduled since then
    // and their state entries remain to be dropped.
    for (auto& o : graveyard_) {
        for (const auto& b : o->behaviours()) scheduler_.drop_owner(*b);
        states_.erase(o->id());
    }
    // Children of survivors survive with them; detach everything else from survivors first.
    for (auto& o : kept)
        for (pb::Transform* child : std::vector<pb::Transform*>(o->transform().children()))
            if (!kept_alive(child->object())) child->set_parent(nullptr);
    // Freeing comes after the detaching above, since set_parent still needs both ends of the link
    // alive. By now the survivors have been moved out, so clearing frees only what stays behind.
    objects_.clear();
    graveyard_.clear();
    // A load between frames can find objects marked but not yet processed; they have just been
    // freed, so their pointers must go too.
    pending_destroy_.clear();
    objects_ = std::move(kept);
    lists_stale_ = true;
    for (auto& o : incoming) {
        register_object(*o);
        objects_.push_back(std::move(o));
    }
    pending_creation_ = true;
}

void Engine::register_object(pb::GameObject& object) {
    // Ids run on across loads instead of restarting, so a newcomer doesn't pick up the states_
    // entry of a survivor.
    set_id(object, next_id_++);
    lists_stale_ = true;
}

// The lists hold raw pointers into objects_, so whatever adds or removes objects must set
// lists_stale_.
void Engine::refresh_lists() {
    if (!lists_stale_) return;
    lists_stale_ = false;
    with_behaviours_.clear();
    with_animators_.clear();
    for (const auto& o : objects_) {
        if (!o->behaviours().empty()) with_behaviours_.push_back(o.get());
        if (o->animator()) with_animators_.push_back(o.get());
    }
}

const Engine::ObjectState* Engine::find_state(const pb::GameObject& o) const {
    auto it = states_.find(o.id());
    return it == states_.end() ? nullptr : &it->second;
}

pb::GameObject& Engine::create(std::string name) {
    auto obj = std::make_unique<pb::GameObject>(*this, std::move(name));
    // The reference stays good when objects_ grows, because the vector moves the owning pointers
    // and not the objects.
    pb::GameObject& ref = *obj;
    register_object(ref);
    objects_.push_back(std::move(obj));
    pending_creation_ = true;
    return ref;
}

pb::GameObject& Engine::create(std::string name, pb::GameObject& parent) {
    pb::GameObject& o = create(std::move(name));
    o.transform().set_parent(&parent.transform());
    return o;
}

// The first match in the order of objects_ wins, so a survivor hides a scene object of the same
// name.
pb::GameObject* Engine::find_any(std::string_view name, bool include_inactive) const {
    for (const auto& o : objects_)
        if (!o->destroyed() && o->name() == name && (include_inactive || o->active_in_hierarchy())) return o.get();
    return nullptr;
}

void Engine::destroy(pb::GameObject& object) {
    // Marking comes before the walk down to the children, and a second call returns here, so each
    // object enters pending_destroy_ once. The object stays allocated and keeps its place in
    // objects_ until end_of_frame.
    if (object.destroyed()) return;
    mark_destroyed(object);
    pending_destroy_.push_back(&object);
    for (pb::Transform* child : object.transform().children()) destroy(child->object());
}

void Engine::keep_across_loads(pb::GameObject& object) {
    // Only whole trees survive: keeping a child keeps its root.
    pb::GameObject* root = &object;
    while (root->transform().parent()) root = &root->transform().parent()->object();
    // The flag goes on the objects that are in the tree now. A child attached later has no flag of
    // its own, so the next load detaches and frees it unless it is kept as well.
    std::vector<pb::GameObject*> stack{root};
    while (!stack.empty()) {
        pb::GameObject* o = stack.back();
        stack.pop_back();
        state(*o).kept = true;
        for (pb::Transform* c : o->transform().children()) stack.push_back(&c->object());
    }
}

// ---- the frame --------------------------------------------------------------------------------------

void Engine::object_became_active(pb::GameObject& object) {
    pending_creation_ = true;
    std::vector<pb::GameObject*> stack{&object};
    while (!stack.empty()) {
        pb::GameObject* o = stack.back();
        stack.pop_back();
        // An inactive object hides its whole subtree, so its children are not visited either.
        if (!o->active_in_hierarchy()) continue;
        // An object without its creation step is passed over, because create_object will play its
        // sound and effect; playing them here as well would start them twice.
        if (const ObjectState* st = find_state(*o); st && st->created) {
            if (auto* a = o->audio(); a && a->enabled() && a->play_on_enable) a->play();
            if (auto* e = o->effect(); e && e->play_on_start) e->play();
        }
        for (pb::Transform* c : o->transform().children()) stack.push_back(&c->object());
    }
}

void Engine::create_object(pb::GameObject& o) {
    state(o).created = true;
    // The body joins the physics world before the behaviours get their creation step.
    if (o.collider() || o.rigidbody()) physics_.add(o);
    // The size is read again on each round, so a behaviour added by an on_create call gets its own
    // creation step in the same loop.
    for (std::size_t i = 0; i < o.behaviours().size(); ++i) {
        pb::Behaviour& b = *o.behaviours()[i];
        if (o.destroyed()) return;
        b.on_create();
    }
    if (o.destroyed()) return;  // a copy that removed itself (the music of a later scene) stays silent
    if (auto* a = o.audio(); a && a->enabled() && a->play_on_enable) a->play();
    if (auto* e = o.effect(); e && e->play_on_start) e->play();
}

void Engine::run_creation_and_start() {
    if (!pending_creation_) return;
    // Cleared before the passes, so that anything which raises it during them causes another run
    // next frame.
    pending_creation_ = false;
    lists_stale_ = true;  // a behaviour added since the lists were made starts now
    // Creation of everything that is active, in scene order, before any start.
    auto created = [this](const pb::GameObject& o) {
        const ObjectState* st = find_state(o);
        return st && st->created;
    };
    // An object that on_create appends is reached by this same loop, since the size is read again.
    // Indexing also survives the reallocation that would break an iterator.
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        pb::GameObject& o = *objects_[i];
        if (!o.destroyed() && o.active_in_hierarchy() && !created(o)) create_object(o);
    }
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        pb::GameObject& o = *objects_[i];
        // An object waiting for its activation is told of it (object_became_active).
        if (o.destroyed() || !o.active_in_hierarchy()) continue;
        for (std::size_t k = 0; k < o.behaviours().size(); ++k) {
            pb::Behaviour& b = *o.behaviours()[k];
            if (started(b)) continue;
            if (!b.enabled()) {
                // Nothing here is told when a behaviour becomes enabled, so the flag stays up and
                // the passes repeat each frame until this one can start.
                pending_creation_ = true;
                continue;
            }
            // Marked before the call, so the behaviour counts as started while its own on_start
            // runs.
            mark_started(b);
            b.on_start();
            // The behaviours left over stay unstarted; if the object is activated again,
            // object_became_active raises the flag for them.
            if (o.destroyed() || !o.active_in_hierarchy()) break;
        }
    }
}

void Engine::dispatch_contacts(const std::vector<NewContact>& contacts) {
    auto deliver = [](pb::GameObject& self, pb::GameObject& other, bool trigger) {
        for (std::size_t k = 0; k < self.behaviours().size(); ++k) {
            // Tested before each behaviour, because the one before may have destroyed or
            // deactivated the object. Only the receiver is tested: if a handler of the first
            // object destroys the second, the first object's other behaviours still hear of the
            // contact, with a reference that stays valid.
            if (self.destroyed() || !self.active_in_hierarchy()) return;
            pb::Behaviour& b = *self.behaviours()[k];
            if (!b.enabled() || !started(b)) continue;
            if (trigger) b.on_trigger_enter(other);
            else b.on_collision_begin(other);
        }
    };
    for (const NewContact& c : contacts) {
        deliver(*c.a, *c.b, c.trigger);
        deliver(*c.b, *c.a, c.trigger);
    }
}

void Engine::frame(float dt) {
    // Written as a negated comparison so that NaN becomes 0 along with negative values.
    if (!(dt > 0)) dt = 0;
    // Bounds the physics work after a long stall. At time scale 1 a pause of one second counts as
    // 0.25 s, which from an empty accumulator makes 12 steps of 0.02 s and leaves 0.01 s.
    dt = std::min(dt, max_frame_seconds);
    ++frame_count_;
    real_time_ += dt;
    real_frame_time_ = dt;
    frame_time_ = dt * time_scale_;
    game_time_ += frame_time_;

    run_creation_and_start();
    // Must follow creation and start, which can add objects and behaviours that belong in the
    // lists.
    refresh_lists();

    physics_accumulator_ += frame_time_;
    // Rounding can leave the sum a trace short of a full step; the small tolerance runs that step
    // now instead of a frame late. With 0.05 s gathered, two steps run and 0.01 s is carried over.
    while (physics_accumulator_ >= PhysicsWorld::step_seconds - 1e-9) {
        physics_accumulator_ -= PhysicsWorld::step_seconds;
        note_step_poses(false);  // before the physics-step behaviours, which move followers
        // Objects made during the pass have nothing started yet, so a list made before it is whole.
        for (std::size_t i = 0; i < with_behaviours_.size(); ++i) {
            pb::GameObject& o = *with_behaviours_[i];
            if (o.destroyed() || !o.active_in_hierarchy()) continue;
            for (std::size_t k = 0; k < o.behaviours().size(); ++k) {
                pb::Behaviour& b = *o.behaviours()[k];
                if (b.enabled() && started(b)) b.on_physics_step();
            }
        }
        dispatch_contacts(physics_.step());
        note_step_poses(true);
    }

    for (std::size_t i = 0; i < with_behaviours_.size(); ++i) {
        pb::GameObject& o = *with_behaviours_[i];
        if (o.destroyed() || !o.active_in_hierarchy()) continue;
        for (std::size_t k = 0; k < o.behaviours().size(); ++k) {
            pb::Behaviour& b = *o.behaviours()[k];
            if (b.enabled() && started(b)) b.on_update();
            // An update may have switched its own object off, and the remaining behaviours must
            // then not run.
            if (o.destroyed() || !o.active_in_hierarchy()) break;
        }
    }

    advance_animators();

    // A call that is already due would still run on a stopped clock, so the scheduler is left
    // alone while the scale is 0.
    if (time_scale_ > 0) scheduler_.run_due();

    end_of_frame();
    // Comes last, after every pass that may read this frame's input.
    input_.end_frame();
}

void Engine::note_step_poses(bool after) {
    if (!records_drawn_poses_) return;
    for (const auto& op : objects_) {
        pb::GameObject& o = *op;
        // Only what is drawn, or what draws it, needs poses in between. When a frame runs several
        // steps, each overwrites the last, so the final pair remains.
        if (!o.renderer() && !o.camera()) continue;
        if (o.destroyed() || !o.active_in_hierarchy()) continue;
        const pb::Vec3 p = o.transform().position();
        ObjectState& st = state(o);
        if (after) {
            st.step_to = p;
            st.step_known = true;
        } else {
            st.step_from = p;
        }
    }
}

pb::Vec3 Engine::drawn_position(const pb::GameObject& o) const {
    const pb::Vec3 now = o.transform().position();
    const ObjectState* st = find_state(o);
    if (!st || !st->step_known) return now;
    const pb::Vec3 travel = st->step_to - st->step_from;
    // A reset, or a placement since the step, is drawn where it is.
    if (travel.length() > 2.0f || (now - st->step_to).length() > 2.0f) return now;
    // The accumulator can lie slightly below 0 after a step, hence the clamp. For example, 0.005 s
    // gathered gives alpha 0.25; after a step from x = 0 to x = 0.4 the object is drawn at 0.4 -
    // 0.4 x 0.75 = 0.1.
    const float alpha = static_cast<float>(std::clamp(physics_accumulator_ / PhysicsWorld::step_seconds, 0.0, 1.0));
    // Behind by the part of the last step's travel that the clock has not reached yet.
    return now - travel * (1.0f - alpha);
}

void Engine::advance_animators() {
    for (std::size_t i = 0; i < with_animators_.size(); ++i) {
        pb::GameObject& o = *with_animators_[i];
        pb::Animator* a = o.animator();
        // Runs ahead of the enabled test below, because a disabled animator has to hide its
        // children. Comparing first avoids set_active calls that change nothing.
        if (a->shows_children && !o.destroyed())
            for (pb::Transform* child : o.transform().children())
                if (child->object().active_self() != a->enabled()) child->object().set_active(a->enabled());
        // The period is a divisor further down, so zero and negative values end here.
        if (!a || !a->enabled() || a->sway_distance == 0 || a->sway_period <= 0) continue;
        if (o.destroyed() || !o.active_in_hierarchy()) continue;
        ObjectState& st = state(o);
        if (!st.sway_started) {
            st.sway_started = true;
            // The resting point is taken once, at the first sway. Each later frame sets the
            // position from it, so a local position set elsewhere is overwritten while the sway
            // runs.
            st.sway_origin = o.transform().local_position();
        }
        st.sway_time += frame_time_;
        // One full sine wave per period: with a period of 4 s the object is at full distance after
        // 1 s, back at its origin after 2 s and at the opposite end after 3 s.
        const double phase = 2 * 3.14159265358979 * st.sway_time / a->sway_period;
        // The axis is given in the object's own frame, so the local rotation turns it into the
        // parent's frame, where the local position is measured.
        const pb::Vec3 offset = o.transform().local_rotation().rotate(a->sway_axis) *
                                (a->sway_distance * static_cast<float>(pb::steady::sin(phase)));
        o.transform().set_local_position(st.sway_origin + offset);
    }
}

// Cuts the object off from delayed calls and physics but frees nothing.
void Engine::remove_object(pb::GameObject& o) {
    for (const auto& b : o.behaviours()) scheduler_.drop_owner(*b);
    physics_.remove(o);
}

void Engine::end_of_frame() {
    if (!pending_destroy_.empty()) {
        std::vector<pb::GameObject*> doomed;
        doomed.swap(pending_destroy_);
        for (pb::GameObject* o : doomed) remove_object(*o);
        auto is_doomed = [](const std::unique_ptr<pb::GameObject>& o) { return o->destroyed(); };
        for (auto& o : objects_)
            if (is_doomed(o)) graveyard_.push_back(std::move(o));
        // Moving objects to the graveyard left null pointers behind; std::remove closes the gaps
        // and keeps the scene order of the others.
        objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
        lists_stale_ = true;
    }
    if (requested_scene_ >= 0) {
        const int index = requested_scene_;
        // Cleared before loading, so a scene that fails to load is reported once and not tried
        // again every frame.
        requested_scene_ = -1;
        std::string error;
        if (!load_now(index, &error)) pb::debug_log("Scene " + std::to_string(index) + " not loaded: " + error);
    }
}

// ---- input --------------------------------------------------------------------------------------------

static bool accepts_pointer(const pb::GameObject& o) {
    const pb::Button* b = o.button();
    return b && b->enabled() && b->interactable && !o.destroyed() && o.active_in_hierarchy();
}

bool Engine::press(pb::GameObject& o) {
    if (!accepts_pointer(o)) {
        pb::Button* b = o.button();
        // The refusal actions are for a live button that is merely not interactable; a disabled or
        // hidden one stays silent.
        if (b && b->enabled() && !b->interactable && !o.destroyed() && o.active_in_hierarchy())
            for (std::size_t i = 0; i < b->on_refused.size(); ++i) b->on_refused[i]();
        return false;
    }
    pb::Button& b = *o.button();
    set_pressed(b, true);
    for (std::size_t i = 0; i < b.on_press.size(); ++i) b.on_press[i]();
    return true;
}

bool Engine::release(pb::GameObject& o) {
    pb::Button* b = o.button();
    if (!b || !b->pressed()) return false;
    // The pressed mark is taken back before the test below, so a button that was disabled while
    // held down does not stay pressed.
    set_pressed(*b, false);
    if (!accepts_pointer(o)) return false;
    for (std::size_t i = 0; i < b->on_release.size(); ++i) b->on_release[i]();
    // A release action may have disabled the button or hidden its object, in which case the click
    // is dropped, though the release still counts as handled.
    if (accepts_pointer(o))
        for (std::size_t i = 0; i < b->on_click.size(); ++i) b->on_click[i]();
    return true;
}

void Engine::key(pb::Key k, bool down) {
    const bool was = input_.held(k);
    input_.set_key(k, down);
    // A repeated report of the same state, such as keyboard auto-repeat, must not press the
    // buttons again.
    if (was == down) return;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        pb::GameObject& o = *objects_[i];
        const pb::Button* b = o.button();
        if (!b || std::find(b->shortcuts.begin(), b->shortcuts.end(), k) == b->shortcuts.end()) continue;
        // Every button that lists the key is tried; press turns away those that are inactive, and
        // release those that were not pressed.
        if (down) press(o);
        else release(o);
    }
}

// ---- application ------------------------------------------------------------------------------------

void Engine::shut_down() {
    if (shut_down_) return;
    // Set before the loop, so a quit step that calls back into shut_down returns at once.
    shut_down_ = true;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        pb::GameObject& o = *objects_[i];
        if (o.destroyed() || !o.active_in_hierarchy()) continue;
        for (const auto& b : o.behaviours())
            if (b->enabled()) b->on_application_quit();
    }
}

void Engine::post_notice(const std::string& text) {
    pb::debug_log(shown_text(nullptr, text));
    notices_.push_back(text);
}

static bool acceptable_url(const std::string& url) {
    std::string scheme;
    for (char c : url) {
        if (c == ':') break;
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (scheme != "http" && scheme != "https") return false;
    if (url.compare(scheme.size(), 3, "://") != 0 || url.size() <= scheme.size() + 3) return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // Refuses spaces, control characters and DEL; the unsigned cast keeps bytes above 0x7f
        // from counting as negative, so they pass.
        return u <= 0x20 || u == 0x7f;
    });
}

void Engine::open_url(const std::string& url) {
    if (!acceptable_url(url)) {
        pb::debug_log("Refused to open web address (only http and https are opened): " + url);
        return;
    }
    if (!url_opener_) {
        pb::debug_log("No way to open web addresses here: " + url);
        return;
    }
    url_opener_->open(url);
}

void Engine::set_reachability_source(pb::ReachabilitySource* source) {
    reachability_source_ = source;
    probed_at_ = -1;  // the new source answers the next question
}

pb::Reachability Engine::reachability() const {
    if (forced_reachability_) return *forced_reachability_;
    if (!reachability_source_) return pb::Reachability::not_reachable;
    // A negative probed_at_ means the source has not been asked yet. The age is measured on
    // real_time_, which runs on while the game is paused but moves only in frame, so repeated
    // questions between two frames share one answer.
    if (probed_at_ < 0 || real_time_ - probed_at_ >= 1.0) {
        probed_reachability_ = reachability_source_->current();
        probed_at_ = real_time_;
    }
    return probed_reachability_;
}

pb::LocalDateTime Engine::local_now() const {
    if (clock_) return clock_();
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // The C library counts years from 1900 and months from 0, so tm_year 125 with tm_mon 0 becomes
    // January 2025.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace pb_engine
