// The goalkeeper's motion: every keeper of a scene slides at one shared speed.
#pragma once

#include "platform/registry.h"

class kaleci_2 : public pb::Behaviour {
public:
    // Shared by every keeper; 0 until a goal handler sets it, and kept from scene to scene.
    static inline float kaleci_hiz = 0;
};
