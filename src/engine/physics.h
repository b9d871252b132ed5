// Rigid bodies and contacts on Bullet.
//
// Each object with a collider or a rigid body gets one Bullet object: static (no body), kinematic
// (moved by its transform) or dynamic. Before a step, transforms changed by game code are pushed to
// Bullet; after it, dynamic bodies write their poses back. Contacts are collected after the step
// and compared with the step before: a pair that was not touching is a new contact. No game code
// runs inside a Bullet callback.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/object.h"
#include "engine/world_access.h"

namespace pb_engine {

struct BodySlot;

struct NewContact {
    pb::GameObject* a;  // a's id is lower than b's, so the order of events is stable
    pb::GameObject* b;
    bool trigger;       // one of the two colliders is a trigger volume
};

class PhysicsWorld : private pb::WorldAccess {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static constexpr float step_seconds = 0.02f;
    // Pairs of colliders whose bounds overlap that a step takes at most. A course has a dozen; the
    // cap only bounds what a pile of bodies inside one another costs. Past it no new pair is made,
    // and a moving body of a pair left out is held still until fewer overlap (one log line).
    static constexpr int max_pairs = 4096;

    void add(pb::GameObject& object);     // needs a collider or a rigid body
    void remove(pb::GameObject& object);
    void clear();

    // One fixed step: sync transforms in, apply forces, step Bullet, sync poses out, collect the
    // contacts that began. The returned list stays valid until the next step.
    const std::vector<NewContact>& step();

    [[nodiscard]] std::size_t body_count() const { return slots_.size(); }
    // Bodies held still because the pairs were past the cap.
    [[nodiscard]] int held_count() const { return held_count_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::unordered_map<std::uint32_t, std::unique_ptr<BodySlot>> slots_;
    std::vector<BodySlot*> order_;  // by object id: stable iteration
    std::vector<NewContact> began_;
    std::vector<std::uint64_t> touching_, previous_;
    bool told_pair_cap_ = false;
    int held_count_ = 0;

    void sync_in(BodySlot& slot);
    void stop_at_last_pose(BodySlot& slot);
    void set_in_world(BodySlot& slot, bool in);
    void hold_past_the_cap();
};

}  // namespace pb_engine
