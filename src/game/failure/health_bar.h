// The runner's health bar. Hazard contacts ("engel") cost health; an empty bar stops the run on the
// out-of-health panel, where 15 coins buy a continue with part of the bar restored.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/registry.h"
#include "platform/services.h"

namespace pb_game {

// The logic of can_düsme and can_düsme2, which differ only in their two amounts.
//
// A contact schedules a hit and then a cancel of every pending hit, both 0.3 s ahead. Calls due
// together run in scheduling order, so each contact keeps its own hit unless an earlier contact's
// cancel, due within those 0.3 s, removes it: contacts closer than 0.3 s to the previous one cost
// nothing, and contacts of one physics step cost one hit.
class can_sistemi : public pb::Behaviour {
public:
    static constexpr std::int32_t devam_ucreti = 15;
    static constexpr std::int32_t devam_esigi = 14;  // more coins than this allow a continue

    pb::Button* devam_et = nullptr;
    std::int32_t para_miktar = 0;
    pb::Text* skor_text = nullptr;
    float can = 100;
    float suanki_can = 100;
    pb::Image* can_bari = nullptr;
    pb::GameObject* yanma = nullptr;
    pb::GameObject* pause = nullptr;
    pb::GameObject* play = nullptr;
    pb::AudioSource* düdük = nullptr;
    std::string temas;  // the hit clip, played over whatever the whistle plays

    // Bound to the continue button; its interactable state is the only guard.
    void devam();

    void on_start() override;
    void on_update() override;
    void on_collision_begin(pb::GameObject& other) override;

    // The hits that cost health in this run.
    [[nodiscard]] int hits() const { return carpmalar_; }

protected:
    can_sistemi(float hasar, float devam_can) : hasar_(hasar), devam_can_(devam_can) {}

    template <class T>
    static void register_as(pb::Registry& registry, const char* type_name) {
        registry.add<T>(type_name)
            .template field<pb::Button*>("devam_et", &T::devam_et)
            .template field<pb::Text*>("skor_text", &T::skor_text)
            .template field<float>("can", &T::can)
            .template field<float>("suanki_can", &T::suanki_can)
            .template field<pb::Image*>("can_bari", &T::can_bari)
            .template field<pb::GameObject*>("yanma", &T::yanma)
            .template field<pb::GameObject*>("pause", &T::pause)
            .template field<pb::GameObject*>("play", &T::play)
            .template field<pb::AudioSource*>("düdük", &T::düdük)
            .template field<std::string>("temas", &T::temas)
            .action("devam", &T::devam);
    }

private:
    void carpma();
    void carpmaiptal();
    void can_bitme();

    float hasar_;
    float devam_can_;
    int carpmalar_ = 0;
};

// Shows health over full health on the bar, empty below 0.
void show_health(pb::Image* bar, float health, float full);

}  // namespace pb_game

class can_düsme final : public pb_game::can_sistemi {
public:
    static constexpr float hasar = 20;
    static constexpr float devam_can = 60;

    can_düsme() : can_sistemi(hasar, devam_can) {}
    static void register_type(pb::Registry& registry) { register_as<can_düsme>(registry, "can_düsme"); }
};

class can_düsme2 final : public pb_game::can_sistemi {
public:
    static constexpr float hasar = 12.5f;
    static constexpr float devam_can = 37.5f;

    can_düsme2() : can_sistemi(hasar, devam_can) {}
    static void register_type(pb::Registry& registry) { register_as<can_düsme2>(registry, "can_düsme2"); }
};

// Every hazard contact costs 20 at once; from an empty bar on, each contact asks for the test
// interstitial 0.49 s later, whatever the ad-free flag. It never stops the run.
class reklam_can : public pb::Behaviour {
public:
    static constexpr float hasar = 20;

    float can = 100;
    float suanki_can = 100;
    pb::Image* can_bari = nullptr;

    void on_start() override;
    void on_collision_begin(pb::GameObject& other) override;

    static void register_type(pb::Registry& registry);

private:
    void reklam();

    std::shared_ptr<pb::Interstitial> gecis;
};
