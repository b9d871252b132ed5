// Objects, transforms and behaviours: the contract every game component is written against.
//
// Lifetime. An object belongs to its scene. destroy() hides it from lookups at once and removes it
// from the world at the end of the frame; its memory, and every pointer to it or its components,
// stays valid until its scene is unloaded, so a stale reference never dangles within a scene.
// Objects kept across loads live until they are destroyed and the next load after that.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/components.h"
#include "platform/math.h"

namespace pb {

class GameObject;
class World;
class WorldAccess;

// Position, Euler rotation (degrees) and scale relative to the parent.
class Transform {
public:
    [[nodiscard]] Vec3 local_position() const { return position_; }
    [[nodiscard]] Quat local_rotation() const { return rotation_; }
    [[nodiscard]] Vec3 local_euler() const { return rotation_.to_euler(); }
    [[nodiscard]] Vec3 local_scale() const { return scale_; }
    void set_local_position(Vec3 p) { position_ = p; ++version_; }
    void set_local_rotation(Quat q) { rotation_ = q.normalized(); ++version_; }
    void set_local_euler(Vec3 degrees) { set_local_rotation(Quat::euler(degrees)); }
    void set_local_scale(Vec3 s) { scale_ = s; ++version_; }

    [[nodiscard]] Vec3 position() const;   // world
    [[nodiscard]] Quat rotation() const;   // world
    [[nodiscard]] Vec3 lossy_scale() const;
    void set_position(Vec3 world);
    void set_rotation(Quat world);

    // Moves along the object's own axes (scaled by nothing: units are world units).
    void translate(Vec3 local_delta);
    // Turns about the object's own axes by Euler degrees.
    void rotate(Vec3 degrees);

    [[nodiscard]] Transform* parent() const { return parent_; }
    [[nodiscard]] const std::vector<Transform*>& children() const { return children_; }
    [[nodiscard]] GameObject& object() const { return *object_; }
    // Counts every change made through the setters; the physics world syncs on it.
    [[nodiscard]] std::uint32_t version() const { return version_; }

    void set_parent(Transform* parent);  // keeps the local values

private:
    friend class GameObject;
    friend class WorldAccess;
    Vec3 position_{};
    Quat rotation_{};
    Vec3 scale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    GameObject* object_ = nullptr;
    std::uint32_t version_ = 0;
};

// A game behaviour: a class of the game with scene fields, button actions and lifecycle steps.
// The engine calls, for an active object with this behaviour enabled:
//   on_create        once, when the object is created (all objects of a scene before any start)
//   on_start         once, before its first frame update (on its first active frame)
//   on_physics_step  every 0.02 s of scaled time
//   on_update        every frame
//   on_collision_begin / on_trigger_enter   after the physics step in which the contact began
//   on_application_quit
class Behaviour : public Component {
public:
    virtual void on_create() {}
    virtual void on_start() {}
    virtual void on_update() {}
    virtual void on_physics_step() {}
    virtual void on_collision_begin(GameObject& other) {}
    virtual void on_trigger_enter(GameObject& other) {}
    virtual void on_application_quit() {}

    [[nodiscard]] World& world() const;
    [[nodiscard]] const std::string& type_name() const { return type_name_; }

protected:
    // Delayed calls of this behaviour's own methods, in seconds of scaled game time. They run by due
    // time, calls due together in the order they were scheduled, and are dropped with the behaviour.
    template <class T>
    void invoke(void (T::*method)(), double delay);
    // Cancels every pending call of that method of this behaviour.
    template <class T>
    void cancel_invoke(void (T::*method)());

public:
    // Identifies one method of a behaviour class in the scheduler.
    struct MethodKey {
        unsigned char bytes[16] = {};
        bool operator==(const MethodKey& o) const { return std::memcmp(bytes, o.bytes, 16) == 0; }
    };

private:
    friend class GameObject;
    friend class WorldAccess;
    template <class T>
    static MethodKey key_of(void (T::*method)());
    void schedule(MethodKey key, void (*thunk)(Behaviour&, const MethodKey&), double delay);
    void cancel(MethodKey key);

    std::string type_name_;
    bool started_ = false;
};

class GameObject {
public:
    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] const std::string& tag() const { return tag_; }
    void set_tag(std::string tag) { tag_ = std::move(tag); }

    [[nodiscard]] bool active_self() const { return active_; }
    // Active and every parent active: only such objects update, collide and draw.
    [[nodiscard]] bool active_in_hierarchy() const;
    void set_active(bool active);
    [[nodiscard]] bool destroyed() const { return destroyed_; }

    [[nodiscard]] Transform& transform() { return transform_; }
    [[nodiscard]] const Transform& transform() const { return transform_; }
    [[nodiscard]] World& world() const { return *world_; }

    [[nodiscard]] Collider* collider() const { return collider_.get(); }
    [[nodiscard]] Rigidbody* rigidbody() const { return rigidbody_.get(); }
    [[nodiscard]] Renderer* renderer() const { return renderer_.get(); }
    [[nodiscard]] Camera* camera() const { return camera_.get(); }
    [[nodiscard]] AudioSource* audio() const { return audio_.get(); }
    [[nodiscard]] Animator* animator() const { return animator_.get(); }
    [[nodiscard]] Effect* effect() const { return effect_.get(); }
    [[nodiscard]] UIElement* ui() const { return ui_.get(); }
    [[nodiscard]] Button* button() const { return button_.get(); }
    [[nodiscard]] Image* image() const { return image_.get(); }
    [[nodiscard]] Text* text() const { return text_.get(); }
    [[nodiscard]] Figure* figure() const { return figure_.get(); }
    [[nodiscard]] Lighting* lighting() const { return lighting_.get(); }
    // Scenery is there to be seen alone (a stadium): no part of the game's state, so a run's state
    // hash leaves it out. Set by the scene, for an object and all its children.
    [[nodiscard]] bool scenery() const { return scenery_; }
    void set_scenery(bool on) { scenery_ = on; }

    [[nodiscard]] const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }
    template <class T>
    [[nodiscard]] T* behaviour() const {
        for (const auto& b : behaviours_)
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }
    // The first Text among this object's descendants (not the object itself).
    [[nodiscard]] Text* text_in_children() const;

    // Component slots; the scene loader and tests fill them.
    template <class T>
    T& add();
    Behaviour& add_behaviour(std::unique_ptr<Behaviour> b, std::string type_name);

    GameObject(World& world, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    [[nodiscard]] std::uint32_t id() const { return id_; }

private:
    friend class WorldAccess;
    void adopt(Component& c) { c.owner_ = this; }

    std::string name_;
    std::string tag_ = "Untagged";
    bool active_ = true;
    bool destroyed_ = false;
    bool scenery_ = false;
    std::uint32_t id_ = 0;
    World* world_;
    Transform transform_;
    std::unique_ptr<Collider> collider_;
    std::unique_ptr<Rigidbody> rigidbody_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<Camera> camera_;
    std::unique_ptr<AudioSource> audio_;
    std::unique_ptr<Animator> animator_;
    std::unique_ptr<Effect> effect_;
    std::unique_ptr<UIElement> ui_;
    std::unique_ptr<Button> button_;
    std::unique_ptr<Image> image_;
    std::unique_ptr<Text> text_;
    std::unique_ptr<Figure> figure_;
    std::unique_ptr<Lighting> lighting_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
};

// ---- templates ---------------------------------------------------------------------------------------

template <class T>
T& GameObject::add() {
    auto make = [this](auto& slot) -> T& {
        slot = std::make_unique<T>();
        adopt(*slot);
        return *slot;
    };
    if constexpr (std::is_same_v<T, Collider>) return make(collider_);
    else if constexpr (std::is_same_v<T, Rigidbody>) return make(rigidbody_);
    else if constexpr (std::is_same_v<T, Renderer>) return make(renderer_);
    else if constexpr (std::is_same_v<T, Camera>) return make(camera_);
    else if constexpr (std::is_same_v<T, AudioSource>) return make(audio_);
    else if constexpr (std::is_same_v<T, Animator>) return make(animator_);
    else if constexpr (std::is_same_v<T, Effect>) return make(effect_);
    else if constexpr (std::is_same_v<T, UIElement>) return make(ui_);
    else if constexpr (std::is_same_v<T, Button>) return make(button_);
    else if constexpr (std::is_same_v<T, Image>) return make(image_);
    else if constexpr (std::is_same_v<T, Text>) return make(text_);
    else if constexpr (std::is_same_v<T, Figure>) return make(figure_);
    else if constexpr (std::is_same_v<T, Lighting>) return make(lighting_);
    else static_assert(sizeof(T) == 0, "not a built-in component");
}

template <class T>
Behaviour::MethodKey Behaviour::key_of(void (T::*method)()) {
    static_assert(sizeof(method) <= sizeof(MethodKey::bytes));
    MethodKey key;
    std::memcpy(key.bytes, &method, sizeof(method));
    return key;
}

template <class T>
void Behaviour::invoke(void (T::*method)(), double delay) {
    static_assert(std::is_base_of_v<Behaviour, T>);
    // The thunk recovers the member pointer from the key, so a pending call carries no closure.
    schedule(key_of(method), [](Behaviour& self, const MethodKey& key) {
        void (T::*m)();
        std::memcpy(&m, key.bytes, sizeof(m));
        (static_cast<T&>(self).*m)();
    }, delay);
}

template <class T>
void Behaviour::cancel_invoke(void (T::*method)()) {
    cancel(key_of(method));
}

}  // namespace pb
