// Transforms, objects and the built-in components' small behaviours.
#include <algorithm>

#include "platform/object.h"
#include "platform/world.h"

namespace pb {

// ---- Transform -----------------------------------------------------------------------------------

Vec3 Transform::position() const {
    if (!parent_) return position_;
    // Scale first, then rotation, then the parent's position; set_position undoes these steps in
    // reverse order.
    return parent_->position() + parent_->rotation().rotate(position_.scaled(parent_->lossy_scale()));
}

Quat Transform::rotation() const {
    if (!parent_) return rotation_;
    // Normalized at each level so that rounding errors do not build up down a deep hierarchy.
    return (parent_->rotation() * rotation_).normalized();
}

Vec3 Transform::lossy_scale() const {
    if (!parent_) return scale_;
    return scale_.scaled(parent_->lossy_scale());
}

void Transform::set_position(Vec3 world) {
    if (!parent_) {
        set_local_position(world);
        return;
    }
    // With a parent at x 10, scaled by 2 and not rotated, world x 14 becomes local x 2. An axis
    // the parent scales to zero has no inverse, so its local value becomes 0 instead of infinity
    // or NaN.
    const Vec3 s = parent_->lossy_scale();
    const Vec3 local = parent_->rotation().conjugate().rotate(world - parent_->position());
    set_local_position({s.x != 0 ? local.x / s.x : 0, s.y != 0 ? local.y / s.y : 0, s.z != 0 ? local.z / s.z : 0});
}

void Transform::set_rotation(Quat world) {
    if (!parent_) {
        set_local_rotation(world);
        return;
    }
    set_local_rotation(parent_->rotation().conjugate() * world);
}

// The delta is turned by the object's own rotation but not scaled, so its length is in world
// units.
void Transform::translate(Vec3 local_delta) { set_position(position() + rotation().rotate(local_delta)); }

// Multiplying on the right turns the object about its own axes, not its parent's.
void Transform::rotate(Vec3 degrees) { set_local_rotation(rotation_ * Quat::euler(degrees)); }

// Keeps the local values, so the world pose may jump to follow the new parent. Null makes this a
// root.
void Transform::set_parent(Transform* parent) {
    if (parent_ == parent) return;
    if (parent_) {
        auto& c = parent_->children_;
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    // No local value changed, but the world pose may have; physics compares versions to see
    // whether a dynamic body was moved.
    ++version_;
}

// ---- GameObject ------------------------------------------------------------------------------------

GameObject::GameObject(World& world, std::string name) : name_(std::move(name)), world_(&world) {
    // The transform points back at this object, so the object must stay at one address.
    transform_.object_ = this;
}

// One inactive or destroyed object anywhere from here up to the root is enough to make this false.
bool GameObject::active_in_hierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->object().active_ || t->object().destroyed_) return false;
    return true;
}

void GameObject::set_active(bool active) {
    if (active_ == active) return;
    // Taken before the flag changes, so that the world hears only of a real switch to active.
    // Under an inactive parent it is told nothing, nor is it on deactivation.
    const bool was = active_in_hierarchy();
    active_ = active;
    if (!was && active_in_hierarchy()) world_->object_became_active(*this);
}

// Searches depth first, trying each child's own text before its descendants. This object's own
// text is not considered, while inactive children are.
Text* GameObject::text_in_children() const {
    for (const Transform* child : transform_.children()) {
        if (Text* t = child->object().text()) return t;
        if (Text* t = child->object().text_in_children()) return t;
    }
    return nullptr;
}

Behaviour& GameObject::add_behaviour(std::unique_ptr<Behaviour> b, std::string type_name) {
    b->type_name_ = std::move(type_name);
    // Must come before the move below, which leaves b null.
    adopt(*b);
    behaviours_.push_back(std::move(b));
    return *behaviours_.back();
}

// ---- Behaviour ---------------------------------------------------------------------------------------

World& Behaviour::world() const { return object().world(); }

void Behaviour::schedule(MethodKey key, void (*thunk)(Behaviour&, const MethodKey&), double delay) {
    world().schedule_call(*this, key, thunk, delay);
}

void Behaviour::cancel(MethodKey key) { world().cancel_calls(*this, key); }

// ---- AudioSource, Animator -------------------------------------------------------------------------

void AudioSource::emit(AudioEvent::Kind kind, const std::string& which) {
    object().world().audio_event({kind, &object(), which, loop, volume});
}

// Does not check playing_, so a second call while playing counts again and emits another event.
void AudioSource::play() {
    playing_ = true;
    ++play_count_;
    emit(AudioEvent::Kind::play, clip);
}

void AudioSource::stop() {
    if (!playing_) return;
    playing_ = false;
    emit(AudioEvent::Kind::stop, clip);
}

void AudioSource::play_one_shot(const std::string& one_shot_clip) { emit(AudioEvent::Kind::one_shot, one_shot_clip); }

// Setting the same state again does nothing, so it cannot restart a clip. Enabling plays only if
// the object is active in the hierarchy at that moment.
void AudioSource::set_enabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    if (!on) stop();
    else if (play_on_enable && object().active_in_hierarchy()) play();
}

void Animator::set_integer(const std::string& name, int value) {
    for (auto& [n, v] : integers_)
        if (n == name) {
            v = value;
            return;
        }
    integers_.emplace_back(name, value);
}

// A name that was never set reads as 0, the same as one set to 0.
int Animator::integer(const std::string& name) const {
    for (const auto& [n, v] : integers_)
        if (n == name) return v;
    return 0;
}

// Counts calls rather than raising a flag, so two calls with one name give a trigger_count of 2.
void Animator::set_trigger(const std::string& name) {
    for (auto& [n, v] : triggers_)
        if (n == name) {
            ++v;
            return;
        }
    triggers_.emplace_back(name, 1);
}

int Animator::trigger_count(const std::string& name) const {
    for (const auto& [n, v] : triggers_)
        if (n == name) return v;
    return 0;
}

}  // namespace pb
