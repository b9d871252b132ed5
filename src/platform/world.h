// The world as game code sees it: lookups, time, scenes, input, saved state, the application and the
// outside services. One World runs the whole process; see src/engine/engine.h for the frame order.
#pragma once

#include <string>
#include <string_view>

#include "platform/best_runs.h"
#include "platform/courses.h"
#include "platform/input.h"
#include "platform/object.h"
#include "platform/prefs.h"
#include "platform/reachability.h"
#include "platform/services.h"
#include "platform/settings.h"

namespace pb {

class World {
public:
    virtual ~World() = default;

    // The active object of that name, in the current scene or among the survivors; destroyed and
    // inactive objects are never found.
    [[nodiscard]] virtual GameObject* find(std::string_view name) = 0;
    // Removes the object (and its children) at the end of the frame; lookups miss it at once.
    virtual void destroy(GameObject& object) = 0;
    // The object (a root object) survives scene loads.
    virtual void keep_across_loads(GameObject& object) = 0;

    // Scaled seconds since the previous frame (0 while the time scale is 0).
    [[nodiscard]] virtual float frame_time() const = 0;
    [[nodiscard]] virtual float time_scale() const = 0;
    virtual void set_time_scale(float scale) = 0;
    // Scaled seconds since the process started: the clock of delayed calls.
    [[nodiscard]] virtual double game_time() const = 0;
    // Seconds of the frame whatever the time scale: for what must run out on a frozen screen too.
    [[nodiscard]] virtual float real_frame_time() const = 0;

    // Requests the scene of that build index; it replaces the current one at the end of the frame.
    virtual void load_scene(int build_index) = 0;
    [[nodiscard]] virtual int scene_index() const = 0;

    [[nodiscard]] virtual const Input& input() const = 0;
    [[nodiscard]] virtual PrefStore& prefs() = 0;
    [[nodiscard]] virtual const Services& services() const = 0;
    [[nodiscard]] virtual Settings& settings() = 0;
    [[nodiscard]] virtual BestRuns& best_runs() = 0;
    [[nodiscard]] virtual Courses& courses() = 0;

    // The application.
    virtual void quit() = 0;
    // Opens an http or https address in the player's browser; anything else is refused and logged.
    virtual void open_url(const std::string& url) = 0;
    [[nodiscard]] virtual Reachability reachability() const = 0;
    [[nodiscard]] virtual LocalDateTime local_now() const = 0;

private:
    // What objects and components ask of the world they live in.
    friend class GameObject;
    friend class Behaviour;
    friend class AudioSource;
    virtual void object_became_active(GameObject& object) = 0;
    virtual void schedule_call(Behaviour& owner, Behaviour::MethodKey key,
                               void (*thunk)(Behaviour&, const Behaviour::MethodKey&), double delay) = 0;
    virtual void cancel_calls(const Behaviour& owner, const Behaviour::MethodKey& key) = 0;
    virtual void audio_event(const AudioEvent& event) = 0;
};

}  // namespace pb
