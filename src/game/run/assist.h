// The assist, for players who find the timing hard: the game runs at 80% speed and hits cost half.
// It is a setting; a level takes it when its scene is created and keeps it to its end, so a change
// made in the settings panel counts from the next level on, and a recorded run replays as it was
// played. Off, every amount is the game's own.
#pragma once

#include "platform/registry.h"

// On a level's navigation object: takes the setting for the level it belongs to.
class destek : public pb::Behaviour {
public:
    static constexpr float hiz = 0.8f;         // of real time, in the window
    static constexpr float hasar_payi = 0.5f;  // of each hit's cost

    // The level now played runs with the assist.
    [[nodiscard]] static bool acik() { return acik_; }
    static void sifirla() { acik_ = false; }

    ~destek() override;
    void on_create() override;

    static void register_type(pb::Registry& registry);

private:
    // One per thread, as every static of the game: courses are made on other threads while it plays.
    static inline thread_local bool acik_ = false;
    bool took_ = false;
};
