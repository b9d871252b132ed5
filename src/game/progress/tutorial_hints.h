// The tutorial course's hints: a trigger volume that, when the player's object enters it, shows the
// next hint and hides the one before. The last one shows the closing panel.
#pragma once

#include "platform/registry.h"

class egitim_ipucu : public pb::Behaviour {
public:
    pb::GameObject* goster = nullptr;  // shown on entry
    pb::GameObject* gizle = nullptr;   // hidden on entry

    void on_trigger_enter(pb::GameObject& other) override;

    static void register_type(pb::Registry& registry);
};
