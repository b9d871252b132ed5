// The other three ways a level fails, each ending on the training-failed panel with time stopped: a
// fall onto a failure surface, the countdown running out, and a shot the goalkeeper saves.
#pragma once

#include <memory>
#include <string>

#include "platform/registry.h"
#include "platform/services.h"

// On a failure surface: the player's touch ends the run 1.5 s later, after an interstitial at
// 1.4 s unless the player is ad-free.
class bitme : public pb::Behaviour {
public:
    pb::AudioSource* düdük = nullptr;
    pb::GameObject* antrenman_basarisiz = nullptr;
    pb::GameObject* pause = nullptr;
    pb::GameObject* play = nullptr;

    void on_start() override;
    void on_collision_begin(pb::GameObject& other) override;

    static void register_type(pb::Registry& registry);

private:
    void reklam();
    void yanma();

    std::shared_ptr<pb::Interstitial> gecis;
};

// The level's countdown: the warning sound from 10 s on, the training-failed panel at 0.
class zamanlayici : public pb::Behaviour {
public:
    static constexpr float uyari_suresi = 10;

    float zaman = 0;
    float verilen = 0;
    pb::Text* timer = nullptr;
    pb::AudioSource* zaman_bitis = nullptr;
    pb::AudioSource* zaman_azaldi = nullptr;
    pb::GameObject* antrenman_basarisiz = nullptr;

    void on_start() override;
    void on_update() override;

    static void register_type(pb::Registry& registry);
};

// On the goalkeeper: a save disables the shot button at once and ends the run 1 s later with an
// interstitial that ignores the ad-free flag. A second stop follows 0.1 s of running time later.
class kalec : public pb::Behaviour {
public:
    pb::Image* carpı = nullptr;
    pb::GameObject* düdük = nullptr;
    pb::AudioSource* kacırma = nullptr;
    pb::GameObject* antrenman_basarisiz = nullptr;
    pb::Button* sut = nullptr;

    void on_start() override;
    void on_collision_begin(pb::GameObject& other) override;

    static void register_type(pb::Registry& registry);

private:
    void invoke();
    void durdurma();

    std::shared_ptr<pb::Interstitial> gecis;
};

namespace pb_game {
// The countdown's label: the remaining seconds rounded to the nearest whole number.
[[nodiscard]] std::string whole_seconds(float seconds);
}  // namespace pb_game
