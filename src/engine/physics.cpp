#include "engine/physics.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/log.h"

namespace pb_engine {
namespace {

btVector3 bt(pb::Vec3 v) { return {v.x, v.y, v.z}; }
pb::Vec3 pbv(const btVector3& v) { return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())}; }
btQuaternion bt(pb::Quat q) { return {q.x, q.y, q.z, q.w}; }
pb::Quat pbq(const btQuaternion& q) {
    return {static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()), static_cast<float>(q.w())};
}

// Bullet leaves out pairs in which neither side is dynamic. A sliding platform (kinematic) must still
// meet its static end markers, so such pairs are collided, though never resolved.
class Dispatcher final : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (!a->isActive() && !b->isActive() && !a->isKinematicObject() && !b->isKinematicObject()) return false;
        const bool a_moves = !a->isStaticObject() || a->isKinematicObject();
        const bool b_moves = !b->isStaticObject() || b->isKinematicObject();
        if (!a_moves && !b_moves) return false;
        return a->checkCollideWith(b) && b->checkCollideWith(a);
    }
    bool needsResponse(const btCollisionObject* a, const btCollisionObject* b) override {
        if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
        return btCollisionDispatcher::needsResponse(a, b);
    }
};

// Past `cap` pairs in the broadphase no new pair is made: a pile of bodies inside one another would
// otherwise make a pair of nearly every two, and a step would cost the square of their number. The
// bodies of the pairs left out are noted, for the world to hold still (see PhysicsWorld::step).
class PairCap final : public btOverlapFilterCallback {
public:
    PairCap(const btOverlappingPairCache* const& pairs, int cap) : pairs_(pairs), cap_(cap) {}
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        // Bullet's own test of groups and masks, which a filter stands in for.
        if ((a->m_collisionFilterGroup & b->m_collisionFilterMask) == 0 ||
            (b->m_collisionFilterGroup & a->m_collisionFilterMask) == 0)
            return false;
        if (pairs_->getNumOverlappingPairs() < cap_) return true;
        // A pair already made stays; only a new one is left out.
        if (const_cast<btOverlappingPairCache*>(pairs_)->findPair(a, b)) return true;
        const auto* ca = static_cast<const btCollisionObject*>(a->m_clientObject);
        const auto* cb = static_cast<const btCollisionObject*>(b->m_clientObject);
        // Of two bodies that move, the later one; a static or kinematic collider is never held.
        const btCollisionObject* held = nullptr;
        if (!ca->isStaticOrKinematicObject() && !cb->isStaticOrKinematicObject())
            held = ca->getUserIndex() > cb->getUserIndex() ? ca : cb;
        else if (!ca->isStaticOrKinematicObject()) held = ca;
        else if (!cb->isStaticOrKinematicObject()) held = cb;
        if (held && left_out_.size() < 65536) left_out_.push_back(static_cast<std::uint32_t>(held->getUserIndex()));
        ++refused_;
        return false;
    }
    // The bodies of the pairs left out since the last call, by id, each once; and whether any pair was.
    std::vector<std::uint32_t> take_left_out(bool* any) {
        *any = std::exchange(refused_, 0) > 0;
        std::sort(left_out_.begin(), left_out_.end());
        left_out_.erase(std::unique(left_out_.begin(), left_out_.end()), left_out_.end());
        return std::exchange(left_out_, {});
    }

private:
    const btOverlappingPairCache* const& pairs_;
    int cap_;
    mutable std::vector<std::uint32_t> left_out_;
    mutable long refused_ = 0;
};

std::uint64_t pair_key(std::uint32_t a, std::uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<std::uint64_t>(a) << 32) | b;
}

}  // namespace

struct BodySlot {
    pb::GameObject* object = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionShape> child_shape;  // when the collider is off-centre
    std::unique_ptr<btRigidBody> body;
    bool dynamic = false;
    bool kinematic = false;
    bool trigger = false;
    bool in_world = false;
    bool held = false;  // out of the world while the pairs are past the cap
    std::uint32_t synced_version = ~0u;
    pb::Vec3 last_pos{};
    pb::Quat last_rot{};
    pb::Vec3 last_scale{1, 1, 1};
    // The transforms from the object up to its root, each with the version it had when the pose was
    // last handed to Bullet: while none has changed, neither has the pose.
    std::vector<std::pair<const pb::Transform*, std::uint32_t>> chain;
};

namespace {
bool chain_unchanged(const BodySlot& slot) {
    std::size_t i = 0;
    for (const pb::Transform* t = &slot.object->transform(); t; t = t->parent(), ++i)
        if (i >= slot.chain.size() || slot.chain[i].first != t || slot.chain[i].second != t->version()) return false;
    return i == slot.chain.size();
}
void note_chain(BodySlot& slot) {
    slot.chain.clear();
    for (const pb::Transform* t = &slot.object->transform(); t; t = t->parent()) slot.chain.emplace_back(t, t->version());
}
}  // namespace

// Bullet preallocates 4096 contact manifolds and collision algorithms (about 4 MiB); a course
// touches a few dozen pairs at once, and a pool that runs out falls back to the heap.
namespace {
btDefaultCollisionConstructionInfo course_sized_pools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}
}  // namespace

void use_steady_libm();  // steady_libm.cpp

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config{course_sized_pools()};
    Dispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    const btOverlappingPairCache* pairs = broadphase.getOverlappingPairCache();
    PairCap cap{pairs, PhysicsWorld::max_pairs};
    Impl() {
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&cap);
        world.setGravity({0, -9.81f, 0});
        // Static colliders sleep; sync_in refreshes a collider's bounds whenever it moves, so a
        // step need not recompute the bounds of every wall and marker.
        world.setForceUpdateAllAabbs(false);
    }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) { use_steady_libm(); }

PhysicsWorld::~PhysicsWorld() { clear(); }

void PhysicsWorld::clear() {
    for (auto& [id, slot] : slots_) set_in_world(*slot, false);
    slots_.clear();
    order_.clear();
    touching_.clear();
    previous_.clear();
    began_.clear();
    told_pair_cap_ = false;
    held_count_ = 0;
}

static std::unique_ptr<btCollisionShape> make_shape(const pb::Collider* c) {
    if (!c) return std::make_unique<btSphereShape>(0.05f);
    const pb::Vec3 s = c->size;
    switch (c->shape) {
        case pb::ShapeKind::box:
        case pb::ShapeKind::plane: {
            const float y = c->shape == pb::ShapeKind::plane ? 0.01f : s.y * 0.5f;
            return std::make_unique<btBoxShape>(btVector3(s.x * 0.5f, y, s.z * 0.5f));
        }
        case pb::ShapeKind::sphere: return std::make_unique<btSphereShape>(s.x * 0.5f);
        case pb::ShapeKind::capsule: {
            const float r = s.x * 0.5f;
            return std::make_unique<btCapsuleShape>(r, std::max(0.0f, s.y - 2 * r));
        }
        case pb::ShapeKind::cylinder:
            return std::make_unique<btCylinderShape>(btVector3(s.x * 0.5f, s.y * 0.5f, s.x * 0.5f));
    }
    return std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
}

void PhysicsWorld::add(pb::GameObject& object) {
    if (slots_.count(object.id())) return;
    auto slot = std::make_unique<BodySlot>();
    slot->object = &object;
    const pb::Collider* col = object.collider();
    pb::Rigidbody* rb = object.rigidbody();
    slot->trigger = col && col->trigger;
    slot->dynamic = rb && rb->kind == pb::BodyKind::dynamic;
    slot->kinematic = rb && rb->kind == pb::BodyKind::kinematic;

    std::unique_ptr<btCollisionShape> base = make_shape(col);
    if (col && col->center != pb::Vec3{}) {
        auto compound = std::make_unique<btCompoundShape>();
        btTransform offset;
        offset.setIdentity();
        offset.setOrigin(bt(col->center));
        compound->addChildShape(offset, base.get());
        slot->child_shape = std::move(base);
        slot->shape = std::move(compound);
    } else {
        slot->shape = std::move(base);
    }
    const pb::Vec3 scale = object.transform().lossy_scale();
    slot->shape->setLocalScaling(bt(scale));
    slot->last_scale = scale;

    const float mass = slot->dynamic ? std::max(rb->mass, 1e-4f) : 0.0f;
    btVector3 inertia(0, 0, 0);
    if (slot->dynamic) slot->shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, slot->shape.get(), inertia);
    info.m_startWorldTransform.setOrigin(bt(object.transform().position()));
    info.m_startWorldTransform.setRotation(bt(object.transform().rotation()));
    if (col) {
        info.m_friction = col->friction;
        info.m_restitution = col->restitution;
    }
    if (rb) {
        info.m_linearDamping = rb->linear_damping;
        info.m_angularDamping = rb->angular_damping;
    }
    slot->body = std::make_unique<btRigidBody>(info);
    btRigidBody& body = *slot->body;
    body.setUserIndex(static_cast<int>(object.id()));
    int flags = body.getCollisionFlags();
    if (slot->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (slot->kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (!rb) flags |= btCollisionObject::CF_STATIC_OBJECT;
    body.setCollisionFlags(flags);
    if (slot->dynamic || slot->kinematic) body.setActivationState(DISABLE_DEACTIVATION);
    if (slot->dynamic) {
        if (!rb->use_gravity) body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY), body.setGravity({0, 0, 0});
        if (rb->freeze_rotation) body.setAngularFactor(0);
        pb::Vec3 ignored;
        (void)take_set_velocity(*rb, &ignored);  // the body starts from the velocity as it stands
        (void)take_set_angular_velocity(*rb, &ignored);
        body.setLinearVelocity(bt(rb->velocity()));
        body.setAngularVelocity(bt(rb->angular_velocity()));
        // A fast ball must not pass through a thin goal trigger or a keeper in one step.
        const float r = col ? std::max(0.05f, 0.5f * std::min({col->size.x * scale.x, col->size.y * scale.y,
                                                               col->size.z * scale.z})) : 0.05f;
        body.setCcdMotionThreshold(r * 0.5f);
        body.setCcdSweptSphereRadius(r * 0.8f);
    }
    slot->last_pos = object.transform().position();
    slot->last_rot = object.transform().rotation();
    slot->synced_version = object.transform().version();

    BodySlot* raw = slot.get();
    slots_.emplace(object.id(), std::move(slot));
    order_.insert(std::upper_bound(order_.begin(), order_.end(), raw,
                                   [](const BodySlot* x, const BodySlot* y) { return x->object->id() < y->object->id(); }),
                  raw);
}

void PhysicsWorld::remove(pb::GameObject& object) {
    auto it = slots_.find(object.id());
    if (it == slots_.end()) return;
    BodySlot* slot = it->second.get();
    if (slot->held) --held_count_;
    set_in_world(*slot, false);
    order_.erase(std::remove(order_.begin(), order_.end(), slot), order_.end());
    slots_.erase(it);
}

void PhysicsWorld::set_in_world(BodySlot& slot, bool in) {
    if (slot.in_world == in) return;
    // Kinematic bodies get a group of their own: Bullet's default puts them with the static ones,
    // whose mask leaves out that group, so a moving platform would never meet its markers.
    if (in && slot.kinematic)
        impl_->world.addRigidBody(slot.body.get(), btBroadphaseProxy::KinematicFilter, btBroadphaseProxy::AllFilter);
    else if (in) impl_->world.addRigidBody(slot.body.get());
    else impl_->world.removeRigidBody(slot.body.get());
    slot.in_world = in;
}

void PhysicsWorld::sync_in(BodySlot& slot) {
    pb::GameObject& obj = *slot.object;
    if (pb::Rigidbody* rb = obj.rigidbody()) {
        pb::Vec3 v;
        if (take_set_velocity(*rb, &v)) slot.body->setLinearVelocity(bt(v));
        if (take_set_angular_velocity(*rb, &v)) slot.body->setAngularVelocity(bt(v));
    }
    const bool active = obj.active_in_hierarchy() && (!obj.collider() || obj.collider()->enabled()) && !slot.held;
    if (active && !slot.in_world) {
        slot.synced_version = ~0u;  // reactivated where the game left it
    }
    set_in_world(slot, active);
    if (!active) return;

    btRigidBody& body = *slot.body;
    const pb::Transform& tr = obj.transform();
    const pb::Vec3 scale = tr.lossy_scale();
    if (!(scale == slot.last_scale)) {
        slot.shape->setLocalScaling(bt(scale));
        slot.last_scale = scale;
        impl_->world.updateSingleAabb(&body);
    }
    if (slot.dynamic) {
        // A dynamic body placed by game code keeps its velocity.
        if (tr.version() != slot.synced_version) {
            btTransform t;
            t.setOrigin(bt(tr.position()));
            t.setRotation(bt(tr.rotation()));
            body.setWorldTransform(t);
            body.setInterpolationWorldTransform(t);
            slot.synced_version = tr.version();
        }
        if (const pb::Vec3 force = take_force(*obj.rigidbody()); force != pb::Vec3{}) body.applyCentralForce(bt(force));
        return;
    }
    // Static and kinematic colliders follow their transforms, parents included.
    if (slot.synced_version != ~0u && chain_unchanged(slot)) return;
    note_chain(slot);
    const pb::Vec3 pos = tr.position();
    const pb::Quat rot = tr.rotation();
    if (slot.synced_version == ~0u || !(pos == slot.last_pos) || rot.x != slot.last_rot.x ||
        rot.y != slot.last_rot.y || rot.z != slot.last_rot.z || rot.w != slot.last_rot.w) {
        btTransform t;
        t.setOrigin(bt(pos));
        t.setRotation(bt(rot));
        body.setWorldTransform(t);
        body.setInterpolationWorldTransform(t);
        impl_->world.updateSingleAabb(&body);
        slot.last_pos = pos;
        slot.last_rot = rot;
        slot.synced_version = tr.version();
    }
}

void PhysicsWorld::stop_at_last_pose(BodySlot& slot) {
    const pb::Transform& tr = slot.object->transform();
    const btTransform last(bt(tr.rotation()), bt(tr.position()));
    slot.body->setWorldTransform(last);
    slot.body->setInterpolationWorldTransform(last);
    slot.body->setLinearVelocity(btVector3(0, 0, 0));
    slot.body->setAngularVelocity(btVector3(0, 0, 0));
    slot.body->clearForces();
    set_motion(*slot.object->rigidbody(), {}, {});
    pb::debug_log("physics: " + slot.object->name() + " reached a position that is not a number; stopped it where it was");
}

// A body of a pair past the cap is held still, out of the world, so that it costs no step; while
// none is left out and the pairs are well under the cap, one held body a step comes back.
void PhysicsWorld::hold_past_the_cap() {
    bool any = false;
    const std::vector<std::uint32_t> held = impl_->cap.take_left_out(&any);
    for (std::uint32_t id : held) {
        const auto it = slots_.find(id);
        if (it == slots_.end() || !it->second->dynamic || it->second->held) continue;
        it->second->held = true;
        set_in_world(*it->second, false);
        ++held_count_;
    }
    if (any && !told_pair_cap_) {
        told_pair_cap_ = true;
        pb::debug_log("physics: more than " + std::to_string(max_pairs) + " pairs of colliders overlap; " +
                      std::to_string(held_count_) + " bodies are held still until fewer do");
    }
    if (any || held_count_ == 0 || impl_->pairs->getNumOverlappingPairs() >= max_pairs / 2) return;
    for (BodySlot* slot : order_) {
        if (!slot->held) continue;
        slot->held = false;
        --held_count_;
        break;
    }
}

const std::vector<NewContact>& PhysicsWorld::step() {
    for (BodySlot* slot : order_) sync_in(*slot);

    impl_->world.stepSimulation(step_seconds, 0, step_seconds);
    impl_->world.clearForces();
    hold_past_the_cap();

    // A kinematic body's velocity is Bullet's too: what its motion over the step implies.
    for (BodySlot* slot : order_)
        if (slot->kinematic && slot->in_world)
            set_motion(*slot->object->rigidbody(), pbv(slot->body->getLinearVelocity()),
                       pbv(slot->body->getAngularVelocity()));
    for (BodySlot* slot : order_) {
        if (!slot->dynamic || !slot->in_world) continue;
        const btTransform& t = slot->body->getWorldTransform();
        const pb::Vec3 p = pbv(t.getOrigin());
        pb::Transform& tr = slot->object->transform();
        // Checked in every build: a non-finite pose would spread through contacts into the whole scene.
        // The body stops where it last was, and the log says which one.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            stop_at_last_pose(*slot);
            continue;
        }
        tr.set_position(p);
        tr.set_rotation(pbq(t.getRotation()));
        slot->synced_version = tr.version();
        set_motion(*slot->object->rigidbody(), pbv(slot->body->getLinearVelocity()),
                   pbv(slot->body->getAngularVelocity()));
    }

    previous_.swap(touching_);
    touching_.clear();
    btDispatcher& d = *impl_->world.getDispatcher();
    const int n = d.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        bool touching = false;
        for (int c = 0; c < m->getNumContacts() && !touching; ++c)
            touching = m->getContactPoint(c).getDistance() <= 0.01f;
        if (!touching) continue;
        const auto a = static_cast<std::uint32_t>(m->getBody0()->getUserIndex());
        const auto b = static_cast<std::uint32_t>(m->getBody1()->getUserIndex());
        touching_.push_back(pair_key(a, b));
    }
    std::sort(touching_.begin(), touching_.end());
    touching_.erase(std::unique(touching_.begin(), touching_.end()), touching_.end());

    began_.clear();
    std::size_t j = 0;
    for (std::uint64_t key : touching_) {
        while (j < previous_.size() && previous_[j] < key) ++j;
        if (j < previous_.size() && previous_[j] == key) continue;
        auto ia = slots_.find(static_cast<std::uint32_t>(key >> 32));
        auto ib = slots_.find(static_cast<std::uint32_t>(key & 0xffffffffu));
        if (ia == slots_.end() || ib == slots_.end()) continue;
        began_.push_back({ia->second->object, ib->second->object, ia->second->trigger || ib->second->trigger});
    }
    return began_;
}

}  // namespace pb_engine
