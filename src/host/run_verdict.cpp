/*
 * Puts the end of a run into words. after_frame must be called after each frame, because a save
 * and an expired countdown are noticed as they happen and remembered; verdict then combines those
 * flags with what the engine shows at that moment, and the first reason that fits is the one
 * given.
 */
#include "host/run_verdict.h"

#include "engine/engine.h"
#include "game/failure/health_bar.h"
#include "game/failure/run_failures.h"
#include "game/goal/goal_sequence.h"
#include "host/behaviour_kind.h"

namespace pb_host {

namespace {

// Calls f for every behaviour of type T in the scene, on inactive objects too.
template <class T, class F>
void each(const pb_engine::Engine& engine, F&& f) {
    for (const auto& o : engine.objects())
        for (const auto& b : o->behaviours())
            if (const T* t = as<T>(*b)) f(*t);
}

bool scored(const pb_engine::Engine& engine) {
    bool any = false;
    each<pb_game::goal_handler>(engine, [&](const pb_game::goal_handler& g) { any = any || g.scored(); });
    return any;
}

}  // namespace

void RunWatch::after_frame(const pb_engine::Engine& engine) {
    bool goal = false, miss_marker = false;
    for (const auto& o : engine.objects())
        for (const auto& b : o->behaviours()) {
            // The result is the position in the type list, so the case numbers must follow its
            // order.
            switch (kind_of<pb_game::goal_handler, kalec, zamanlayici>(*b)) {
                case 0: goal = goal || static_cast<const pb_game::goal_handler&>(*b).scored(); break;
                case 1: {
                    const auto& k = static_cast<const kalec&>(*b);
                    miss_marker = miss_marker || (k.carpı && k.carpı->enabled());
                    break;
                }
                case 2: {
                    // A countdown that ran out starts again from its full time as it stops the run.
                    const auto& z = static_cast<const zamanlayici&>(*b);
                    // A countdown seen for the first time has nothing to compare with. One that
                    // stood at 0.01 and now reads 60 with time frozen has run out; the small
                    // margin ignores rounding, and a rise while time runs is not a timeout.
                    const auto it = countdowns_.find(&z);
                    if (it != countdowns_.end() && z.zaman > it->second + 1e-4f && engine.time_scale() == 0)
                        timed_out_ = true;
                    // Stored after the comparison, which needs the previous frame's value.
                    countdowns_[&z] = z.zaman;
                    break;
                }
                default: break;
            }
        }
    // Judged only once every object is seen, since the goal may be found after the marker.
    if (miss_marker && !goal) saved_ = true;  // the miss marker is up from the save on
}

// The scene comes first, as the later tests read objects of the open scene. A goal outranks a
// remembered save or timeout.
std::string RunWatch::verdict(const pb_engine::Engine& engine, int start_scene) const {
    if (engine.scene_index() != start_scene)
        return "left for scene " + std::to_string(engine.scene_index()) + " (" + engine.scene_name() + ")";
    if (scored(engine)) return "reached the goal";
    bool empty = false;
    each<pb_game::can_sistemi>(engine, [&](const pb_game::can_sistemi& c) { empty = empty || c.suanki_can <= 0; });
    if (empty) return "ran out of health";
    if (saved_) return "the goalkeeper saved the shot";
    if (timed_out_) return "ran out of time";
    bool failed = false;
    each<bitme>(engine, [&](const bitme& b) {
        failed = failed || (b.antrenman_basarisiz && b.antrenman_basarisiz->active_self());
    });
    if (failed) return "fell off the course";
    if (engine.time_scale() == 0) return "stopped with time frozen";
    return "still running when the run ended";
}

}  // namespace pb_host
