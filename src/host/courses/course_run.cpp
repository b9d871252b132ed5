#include "host/courses/course_run.h"

#include <algorithm>
#include <cmath>

#include "game/failure/health_bar.h"
#include "game/failure/run_failures.h"
#include "game/game.h"
#include "game/goal/goal_sequence.h"
#include "game/hazards/rotators.h"
#include "game/hazards/sliders.h"
#include "game/run/balls.h"
#include "game/run/hareket_kure.h"
#include "host/make_game.h"

namespace pb_courses {

namespace {

constexpr float gravity = 9.81f;
constexpr float runner_radius = 0.5f;
// No course takes this long; a run still going is a fault of the course, reported as such.
constexpr double longest_run = 240;
// Dynamic balls (the launchers', the crossing ball) are pushed or fall; none outruns this.
constexpr float fastest_ball = 20;

template <class T>
T* first_behaviour(const pb_engine::Engine& world) {
    for (const auto& o : world.objects())
        for (const auto& b : o->behaviours())
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
}

// The lowest point of a collider as it stands.
float bottom_of(const pb::GameObject& o) {
    const pb::Collider* c = o.collider();
    const pb::Vec3 scale = o.transform().lossy_scale();
    const pb::Vec3 s = c->size.scaled(scale);
    const pb::Vec3 half = c->shape == pb::ShapeKind::sphere ? pb::Vec3{s.x / 2, s.x / 2, s.x / 2} : s * 0.5f;
    const pb::Vec3 centre = c->center.scaled(scale);
    const pb::Quat q = o.transform().rotation();
    float low = 0;
    for (int corner = 0; corner < 8; ++corner) {
        const pb::Vec3 local{centre.x + (corner & 1 ? half.x : -half.x), centre.y + (corner & 2 ? half.y : -half.y),
                             centre.z + (corner & 4 ? half.z : -half.z)};
        const float y = q.rotate(local).y;
        low = corner == 0 ? y : std::min(low, y);
    }
    return o.transform().position().y + low;
}

// The half-diagonal of an object's collider: how far any point of it can be from its pivot.
float reach_of(const pb::GameObject& o) {
    const pb::Collider* c = o.collider();
    if (!c) return 0;
    const pb::Vec3 s = c->size.scaled(o.transform().lossy_scale());
    const pb::Vec3 far{std::fabs(c->center.x) + s.x / 2, std::fabs(c->center.y) + s.y / 2,
                       std::fabs(c->center.z) + s.z / 2};
    return far.length();
}

float degrees_per_second_to_speed(float degrees, float radius) { return std::fabs(degrees) * 3.14159265f / 180 * radius; }

// The fastest that anything on the course can move at any point of it.
float fastest_push(const pb_engine::Engine& world) {
    float fastest = 0;
    auto at_least = [&](float v) { fastest = std::max(fastest, v); };
    for (const auto& o : world.objects()) {
        if (const pb::Animator* a = o->animator(); a && a->sway_distance != 0 && a->sway_period > 0)
            at_least(2 * 3.14159265f * std::fabs(a->sway_distance) / a->sway_period);
        if (o->rigidbody() && o->rigidbody()->kind == pb::BodyKind::dynamic && o->behaviour<hareket_küre>() == nullptr &&
            o->behaviour<gol_vurusu>() == nullptr)
            at_least(fastest_ball);
        for (const auto& b : o->behaviours()) {
            if (const auto* s = dynamic_cast<const platform_kaydirma*>(b.get())) at_least(std::fabs(s->platform_hiz));
            else if (const auto* w = dynamic_cast<const oyuncu_1*>(b.get())) at_least(std::fabs(w->oyuncu_hiz));
            else if (const auto* e = dynamic_cast<const oyuncu_hareket_engel*>(b.get())) at_least(std::fabs(e->oyuncu_hiz));
            else if (const auto* d = dynamic_cast<const dönme_engel*>(b.get()))
                at_least(degrees_per_second_to_speed(d->dönme_hiz, reach_of(*o)));
            else if (const auto* r = dynamic_cast<const ip_hareket*>(b.get())) {
                for (const pb::GameObject* p : {r->ip, r->ip1, r->ip2})
                    if (p) at_least(degrees_per_second_to_speed(r->platform_hiz, reach_of(*p)));
            } else if (const auto* s2 = dynamic_cast<const salincak*>(b.get())) {
                for (const pb::GameObject* p : {s2->salincak_1, s2->ip1, s2->ip2})
                    if (p) at_least(degrees_per_second_to_speed(s2->platform_hiz, reach_of(*p)));
            } else if (dynamic_cast<const küre*>(b.get())) {
                at_least(degrees_per_second_to_speed(50, reach_of(*o)));  // 1 degree a physics step
            }
        }
    }
    return fastest;
}

// Turned about a horizontal axis by a rotator (a propeller, a windmill, a swing): its lowest point
// changes as it turns. Ropes turn about the vertical and keep theirs.
bool turns_about_a_level_axis(const pb::GameObject& o, const pb_engine::Engine& world) {
    if (o.behaviour<dönme_engel>() || o.behaviour<küre>()) return true;
    for (const auto& other : world.objects())
        if (const auto* s = other->behaviour<salincak>(); s && (&o == s->salincak_1 || &o == s->ip1 || &o == s->ip2))
            return true;
    return false;
}

}  // namespace

// Sits on the runner behind the game's behaviours and only listens: the hazards it touches.
class ContactWatch final : public pb::Behaviour {
public:
    void on_collision_begin(pb::GameObject& other) override {
        if (other.tag() != "engel") return;
        if (count++ == 0) first = other.name();
    }
    int count = 0;
    std::string first;
};

namespace {
thread_local const std::atomic<bool>* cancel_flag = nullptr;
}

CancelScope::CancelScope(const std::atomic<bool>* flag) : before_(cancel_flag) { cancel_flag = flag; }
CancelScope::~CancelScope() { cancel_flag = before_; }
const std::atomic<bool>* CancelScope::current() { return cancel_flag; }
void CancelScope::check() {
    if (cancel_flag && cancel_flag->load(std::memory_order_relaxed)) throw Cancelled{};
}

const pb::Registry& game_registry() {
    static const pb::Registry registry = [] {
        pb::Registry r;
        pb_game::register_all(r);
        return r;
    }();
    return registry;
}

std::unique_ptr<CourseScene> CourseScene::from_json(const nlohmann::json& scene, const std::filesystem::path& scene_dir,
                                                    std::string* error) {
    pb_engine::MemoryPrefStore prefs;
    pb_engine::Engine loader_world(game_registry(), prefs);
    pb_engine::SceneLoader loader(loader_world, scene_dir);
    auto loaded = loader.load_json(scene, scene.value("name", std::string("course")), error);
    if (!loaded) return nullptr;
    return from_loaded(std::move(loaded), error);
}

std::unique_ptr<CourseScene> CourseScene::from_file(const std::filesystem::path& file, std::string* error) {
    pb_engine::MemoryPrefStore prefs;
    pb_engine::Engine loader_world(game_registry(), prefs);
    pb_engine::SceneLoader loader(loader_world, file.parent_path());
    auto loaded = loader.load(file, error);
    if (!loaded) return nullptr;
    return from_loaded(std::move(loaded), error);
}

std::unique_ptr<CourseScene> CourseScene::from_loaded(std::unique_ptr<pb_engine::LoadedScene> scene,
                                                      std::string* error) {
    std::unique_ptr<CourseScene> course(new CourseScene());
    // Scenery (a stadium) is only drawn: a run has nothing to step in it, and each run's copy is
    // the cheaper without it.
    for (const auto& o : scene->objects)
        if (const pb::Transform* parent = o->transform().parent(); o->scenery() && parent && !parent->object().scenery())
            o->transform().set_parent(nullptr);
    std::erase_if(scene->objects, [](const std::unique_ptr<pb::GameObject>& o) { return o->scenery(); });
    course->pattern_ = pb_engine::ScenePattern::from(std::move(scene), error);
    if (!course->pattern_) return nullptr;
    // The facts come from a copy as it stands before its first frame.
    pb_engine::MemoryPrefStore prefs;
    pb_engine::Engine world(game_registry(), prefs);
    world.adopt_scene(course->pattern_->copy(world, game_registry()), course->pattern_->name(), -1);
    CourseFacts& f = course->facts_;
    const auto* runner = first_behaviour<hareket_küre>(world);
    if (!runner || !runner->top_2) {
        if (error) *error = course->pattern_->name() + ": no runner with a shot ball";
        return nullptr;
    }
    const pb::GameObject& runner_object = runner->object();
    f.start_z = runner_object.transform().position().z;
    const float lift = runner_object.rigidbody()
                           ? runner->jumpforce / runner_object.rigidbody()->mass * pb_engine::PhysicsWorld::step_seconds
                           : 0;
    f.jump_height = lift * lift / (2 * gravity);
    bool zone = false, bottom = false;
    for (const auto& o : world.objects()) {
        if (!o->collider() || o.get() == &runner_object || o.get() == runner->top_2) continue;
        if (o->behaviour<bitme>()) continue;
        const pb::Vec3 p = o->transform().position();
        const float low = turns_about_a_level_axis(*o, world) ? p.y - reach_of(*o) : bottom_of(*o);
        if (!bottom || low < f.lowest_bottom) f.lowest_bottom = low;
        bottom = true;
        if (o->tag() == "sut" && o->collider()->trigger) {
            const float near = p.z + o->collider()->center.z - o->collider()->size.z * o->transform().lossy_scale().z / 2;
            if (!zone || near < f.zone_z) f.zone_z = near;
            zone = true;
        }
    }
    if (!zone) {
        if (error) *error = course->pattern_->name() + ": no shot zone (a trigger tagged \"sut\")";
        return nullptr;
    }
    f.fastest_push = fastest_push(world);
    if (const auto* timer = first_behaviour<zamanlayici>(world)) f.countdown = timer->verilen;
    return course;
}

const char* run_end_name(RunEnd end) {
    switch (end) {
        case RunEnd::running: return "running";
        case RunEnd::completed: return "completed";
        case RunEnd::fell: return "fell";
        case RunEnd::out_of_health: return "out of health";
        case RunEnd::timed_out: return "timed out";
        case RunEnd::saved: return "saved";
        case RunEnd::no_shot: return "no shot";
        case RunEnd::too_far: return "too far";
        case RunEnd::frozen: return "frozen";
        case RunEnd::input_ended: return "input ended";
        case RunEnd::time_limit: return "time limit";
    }
    return "?";
}

CourseRun::CourseRun(const CourseScene& course) : course_(course) {
    // Each run is a game of its own: no keeper speed or unlock flag of an earlier one.
    pb_game::reset_statics_for_tests();
    world_ = std::make_unique<pb_engine::Engine>(game_registry(), prefs_);
    world_->adopt_scene(course.pattern().copy(*world_, game_registry()), course.pattern().name(), -1);
    runner_ = first_behaviour<hareket_küre>(*world_);
    runner_object_ = &runner_->object();
    contacts_ = static_cast<ContactWatch*>(&runner_object_->add_behaviour(std::make_unique<ContactWatch>(), "ContactWatch"));
    ball_ = runner_->top_2;
    health_ = runner_object_->behaviour<pb_game::can_sistemi>();
    countdown_ = first_behaviour<zamanlayici>(*world_);
    keeper_ = first_behaviour<kalec>(*world_);
    goal_ = first_behaviour<pb_game::goal_handler>(*world_);
    if (countdown_) failed_panel_ = countdown_->antrenman_basarisiz;
    if (const auto* surface = first_behaviour<bitme>(*world_)) fall_watch_ = surface->play;
    if (health_) {
        health_panel_ = health_->yanma;
        last_health_ = health_->suanki_can;
    }
    furthest_z_ = runner_object_->transform().position().z;
}

CourseRun::~CourseRun() {
    world_.reset();
    pb_game::reset_statics_for_tests();  // nothing may point into this world once it is gone
}

pb::Vec3 CourseRun::runner_position() const { return runner_object_->transform().position(); }

pb::Vec3 CourseRun::runner_velocity() const {
    const pb::Rigidbody* rb = runner_object_->rigidbody();
    return rb ? rb->velocity() : pb::Vec3{};
}

bool CourseRun::runner_airborne() const { return runner_->isjump; }

float CourseRun::health() const { return health_ ? health_->suanki_can : 0; }

int CourseRun::hazard_contacts() const { return contacts_->count; }

const std::string& CourseRun::first_hazard() const { return contacts_->first; }

float CourseRun::countdown_left() const { return countdown_ ? countdown_->zaman : 0; }

bool CourseRun::frame() {
    if (end_ != RunEnd::running) return false;
    if (cancel_ && cancel_->load(std::memory_order_relaxed)) throw Cancelled{};
    world_->frame(static_cast<float>(frame_seconds));
    ++frames_;
    end_ = judge();
    return end_ == RunEnd::running;
}

RunEnd CourseRun::judge() {
    pb_engine::Engine& w = *world_;
    const bool scored = goal_ && goal_->scored();
    if (scored && goal_at_ < 0) goal_at_ = time();
    if (health_) {
        if (health_->suanki_can < last_health_) ++hits_;
        last_health_ = health_->suanki_can;
    }
    if (w.time_scale() == 0) {
        const bool failed = (failed_panel_ && failed_panel_->active_self()) || (health_panel_ && health_panel_->active_self());
        if (scored && !failed) return RunEnd::completed;
        if (health_ && health_->suanki_can <= 0) return RunEnd::out_of_health;
        // A countdown that ran out starts again from its full time as it stops the run.
        if (countdown_ && countdown_->zaman == countdown_->verilen) return RunEnd::timed_out;
        if (failed && runner_object_->active_self()) return RunEnd::fell;
        return RunEnd::frozen;
    }
    if (scored) return RunEnd::running;  // the completion follows 3 s after the goal
    // An empty bar ends the run 0.7 s later: no coins are saved, so no continue.
    if (health_ && health_->suanki_can <= 0) return RunEnd::out_of_health;
    if (keeper_ && keeper_->carpı && keeper_->carpı->enabled()) return RunEnd::saved;
    if (handover_at_ < 0 && !runner_object_->active_self() && ball_ && ball_->active_self()) handover_at_ = time();
    if (handed_over()) {
        const pb::Rigidbody* ball = ball_->rigidbody();
        const bool at_rest = !ball || (ball->velocity().length() < 0.01f && ball->pending_force().length() == 0);
        if (!shot_may_come_ && !w.input().held(pb::Key::b)) {
            if (at_rest) return RunEnd::no_shot;
            // A shot gone below everything but the failure surface (which is flat and still) cannot
            // climb back to the goal even were all its speed turned upwards, a metre spare.
            const float speed = ball->velocity().length();
            const float top = ball_->transform().position().y + speed * speed / (2 * gravity) + reach_of(*ball_) + 1;
            if (top < course_.facts().lowest_bottom) return RunEnd::no_shot;
        }
    } else {
        const pb::Vec3 p = runner_position();
        const pb::Vec3 v = runner_velocity();
        furthest_z_ = std::max(furthest_z_, p.z);
        top_speed_ = std::max(top_speed_, v.length());
        const CourseFacts& f = course_.facts();
        // Ballistic rise plus one jump if it has one left: below every collider but the failure
        // surface, nothing can catch the runner any more.
        const float rise = v.y > 0 ? v.y * v.y / (2 * gravity) : 0;
        const float reach = p.y + rise + (runner_->isjump || !jump_may_come_ ? 0 : f.jump_height) + runner_radius;
        if (reach < f.lowest_bottom) return RunEnd::fell;
        // A failure surface touched stops the run 1.5 s later, long before any completion could run.
        if (fall_watch_ && !fall_watch_->active_self()) return RunEnd::fell;
        if (countdown_) {
            const float fastest = runner_->hareket_hiz + 2 * f.fastest_push + 1;
            if (f.zone_z - (p.z + runner_radius) > fastest * countdown_->zaman) return RunEnd::too_far;
        }
    }
    if (time() > longest_run) return RunEnd::time_limit;
    return RunEnd::running;
}

RunResult play_script(const CourseScene& course, const pb_host::Script& script) {
    CourseRun run(course);
    pb_host::ScriptPlayer player(script);
    // The index of the last event that can still shoot: a click of the shot button, the shot key.
    std::size_t last_shot = 0;
    bool any_shot = false;
    for (std::size_t i = 0; i < script.events.size(); ++i) {
        const auto& e = script.events[i];
        using K = pb_host::ScriptEvent::Kind;
        const bool shot_key = (e.kind == K::key_down || e.kind == K::tap) && e.key == pb::Key::b;
        const bool shot_button = (e.kind == K::click || e.kind == K::release) && e.target == "sut_bt";
        if (shot_key || shot_button) {
            last_shot = i;
            any_shot = true;
        }
    }
    std::size_t applied = 0;
    for (;;) {
        const double t = run.time();
        if (!player.apply(run.input(), t)) {
            run.end_input();
            break;
        }
        while (applied < script.events.size() && script.events[applied].time <= t + 1e-9) ++applied;
        run.set_shot_may_come(any_shot && applied <= last_shot);
        if (!run.frame()) break;
    }
    RunResult r;
    r.end = run.end();
    r.ended_at = run.time();
    r.handover_at = run.handover_at();
    r.goal_at = run.goal_at();
    r.furthest_z = run.furthest_z();
    r.hits = run.hits();
    r.health = run.health();
    r.countdown_left = run.countdown_left();
    r.top_speed = run.top_speed();
    return r;
}

}  // namespace pb_courses
