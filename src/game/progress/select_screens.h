// The league, season and level select screens. Their unlock flags are process-wide: set by the goal
// handlers when a level is completed, read by the screens every frame, never saved, all false at
// process start.
#pragma once

#include "platform/registry.h"

class LEVELS : public pb::Behaviour {
public:
    static inline bool lig1 = false;
    static inline bool pro_lig = false;
};

class amatör_lig_level : public pb::Behaviour {
public:
    static inline bool level1 = false, level2 = false, level3 = false, level4 = false, level5 = false,
                       level6 = false, lig1 = false;
};

class Lig_1 : public pb::Behaviour {
public:
    static inline bool level1 = false, level2 = false, level3 = false, level4 = false, level5 = false,
                       level6 = false, lig1 = false;
};

class pro_lig : public pb::Behaviour {
public:
    static inline bool sezon_2 = false, sezon_3 = false, champions = false;
};

class sezon1 : public pb::Behaviour {
public:
    static inline bool level1 = false, level2 = false, level3 = false, level4 = false, level5 = false,
                       level6 = false, lig1 = false;
};

class sezon2 : public pb::Behaviour {
public:
    static inline bool level1 = false, level2 = false, level3 = false, level4 = false, level5 = false,
                       level6 = false, lig1 = false;
};

class sezon3 : public pb::Behaviour {
public:
    static inline bool level1 = false, level2 = false, level3 = false, level4 = false, level5 = false,
                       level6 = false, lig1 = false;
};
