// Objects that slide to and fro along their own x axis and reverse at an end marker.
#pragma once

#include "platform/registry.h"

namespace pb_game {

// Moves the object by speed x frame time along its own x axis; a missing object stays put.
void slide(pb::GameObject* moved, float speed, float frame_time);
// Replaces the speed by its negative when the other object carries the end tag.
void reverse_at(const pb::GameObject& other, const char* end_tag, float& speed);

}  // namespace pb_game

// The three platform sliders are one behaviour under three names; the scenes use all three.
class platform_kaydirma : public pb::Behaviour {
public:
    pb::GameObject* platform = nullptr;
    float platform_hiz = 0;

    void on_update() override;
    void on_collision_begin(pb::GameObject& other) override;

protected:
    template <class T>
    static void register_as(pb::Registry& registry, const char* type_name) {
        registry.add<T>(type_name)
            .template field<pb::GameObject*>("platform", &T::platform)
            .template field<float>("platform_hiz", &T::platform_hiz);
    }
};

class platform1 final : public platform_kaydirma {
public:
    static void register_type(pb::Registry& registry) { register_as<platform1>(registry, "platform1"); }
};

class platform_2 final : public platform_kaydirma {
public:
    static void register_type(pb::Registry& registry) { register_as<platform_2>(registry, "platform_2"); }
};

class dönmeplatform final : public platform_kaydirma {
public:
    static void register_type(pb::Registry& registry) { register_as<dönmeplatform>(registry, "dönmeplatform"); }
};

// A walking figure: moves `oyuncu_adam`, turns at "Ground" markers met by its own trigger.
class oyuncu_1 : public pb::Behaviour {
public:
    pb::GameObject* oyuncu_adam = nullptr;
    float oyuncu_hiz = 0;

    void on_update() override;
    void on_trigger_enter(pb::GameObject& other) override;

    static void register_type(pb::Registry& registry);
};

// A walking hazard that moves its own object and turns at "Ground" markers.
class oyuncu_hareket_engel : public pb::Behaviour {
public:
    float oyuncu_hiz = 0;

    void on_update() override;
    void on_trigger_enter(pb::GameObject& other) override;

    static void register_type(pb::Registry& registry);
};
