// The level's name, shown for two seconds as the level starts, over the run (which starts at once:
// the card takes no input).
#pragma once

#include "platform/registry.h"

class bolum_tanitimi : public pb::Behaviour {
public:
    pb::GameObject* kart = nullptr;
    pb::Text* ad = nullptr;
    pb::Text* lig = nullptr;
    float sure = 2;

    void on_start() override;

    static void register_type(pb::Registry& registry);

private:
    void gizle();
};
