// The league, season and level select screens. Their unlock flags are process-wide: set by the goal
// handlers when a level is completed, read by the screens every frame, never saved, all false at
// process start. A button unlocks by its scene setting, by a `level_buttons` threshold met by the
// saved "leveldone" when the screen starts, or by its flag; nothing ever locks it again.
#pragma once

#include "platform/registry.h"

// League select (scene 1).
class LEVELS : public pb::Behaviour {
public:
    static inline thread_local bool lig1 = false;
    static inline thread_local bool pro_lig = false;

    pb::GameObject* reklamend1 = nullptr;
    pb::Button* lig1_btn = nullptr;
    pb::Button* pro_lig_btn = nullptr;
    pb::AudioSource* giris_muzik = nullptr;  // found when it starts

    void on_start() override;
    void on_update() override;
    void amatör();
    void lig();
    void profesional();
    void anamenü_dön();

    static void register_type(pb::Registry& registry);
};

// Amateur level select (scene 2); its league-1 actions serve the league-1 select (scene 10).
class amatör_lig_level : public pb::Behaviour {
public:
    static inline thread_local bool level1 = false, level2 = false, level3 = false, level4 = false, level5 = false,
                       level6 = false, lig1 = false;

    pb::GameObject *tik = nullptr, *tik1 = nullptr, *tik2 = nullptr, *tik3 = nullptr, *tik4 = nullptr;
    pb::Button *level1_bt = nullptr, *level2_bt = nullptr, *level3_bt = nullptr, *level4_bt = nullptr,
               *level5_bt = nullptr, *level6_bt = nullptr;
    pb::Button* lig1_btn = nullptr;
    pb::AudioSource* giris_muzik = nullptr;  // found when it starts

    void on_start() override;
    void on_update() override;
    void level_1();
    void level_2();
    void level_3();
    void level_4();
    void level_5();
    void level_6();
    void lig1_lvl1();
    void lig1_lvl2();
    void lig1_lvl3();
    void lig1_lvl4();
    void lig1_lvl5();
    void lig1_lvl6();
    void lig1_lvl7();

    static void register_type(pb::Registry& registry);
};

// League-1 level select (scene 10): no music and no actions of its own; its buttons call the
// league-1 actions of `amatör_lig_level`.
class Lig_1 : public pb::Behaviour {
public:
    static inline thread_local bool level1 = false, level2 = false, level3 = false, level4 = false, level5 = false,
                       level6 = false, lig1 = false;

    pb::GameObject *tik1 = nullptr, *tik_2 = nullptr, *tik_3 = nullptr, *tik_4 = nullptr, *tik_5 = nullptr;
    pb::Button *level1_bt = nullptr, *level2_bt = nullptr, *level3_bt = nullptr, *level4_bt = nullptr,
               *level5_bt = nullptr, *level6_bt = nullptr;
    pb::Button* lig1_btn = nullptr;  // plays no part

    void on_start() override;
    void on_update() override;

    static void register_type(pb::Registry& registry);
};

// Professional league: the season select (scene 20).
class pro_lig : public pb::Behaviour {
public:
    static inline thread_local bool sezon_2 = false, sezon_3 = false, champions = false;

    pb::GameObject* reklamend1 = nullptr;
    pb::Button *sezon2_btn = nullptr, *sezon3_btn = nullptr, *champions_btn = nullptr;
    pb::AudioSource* giris_muzik = nullptr;  // found when it starts

    void on_start() override;
    void on_update() override;
    void sezon1();
    void sezon2();
    void sezon3();
    void anamenü_dön();

    static void register_type(pb::Registry& registry);

private:
    void move_on_from_here(int build_index);
};

// The champions button leads nowhere yet: a coming-soon notice for 2 s. A second press within the
// 2 s does not extend it.
class champions : public pb::Behaviour {
public:
    pb::GameObject* yakinda = nullptr;

    void on_start() override;
    void ac();

    static void register_type(pb::Registry& registry);

private:
    void kapat();
};

// The three season level selects are one design; they differ in the first level's build index, and
// each class keeps its own flags.
template <class Self, int FirstLevelScene>
class sezon_secimi : public pb::Behaviour {
public:
    static inline thread_local bool level1 = false, level2 = false, level3 = false, level4 = false, level5 = false,
                       level6 = false, lig1 = false;

    pb::AudioSource* giris_muzik = nullptr;  // found when it starts
    pb::GameObject *tik = nullptr, *tik1 = nullptr, *tik2 = nullptr, *tik3 = nullptr, *tik4 = nullptr;
    pb::Button *level1_bt = nullptr, *level2_bt = nullptr, *level3_bt = nullptr, *level4_bt = nullptr,
               *level5_bt = nullptr, *level6_bt = nullptr;
    pb::Button* lig1_btn = nullptr;  // plays no part

    void on_start() override;
    void on_update() override;
    void level_1() { enter(0); }
    void level_2() { enter(1); }
    void level_3() { enter(2); }
    void level_4() { enter(3); }
    void level_5() { enter(4); }
    void level_6() { enter(5); }

    static void register_type(pb::Registry& registry, const char* name);

private:
    void enter(int level);
};

class sezon1 : public sezon_secimi<sezon1, 22> {};
class sezon2 : public sezon_secimi<sezon2, 29> {};
class sezon3 : public sezon_secimi<sezon3, 36> {};

// On a select screen's button: unlocks it when the saved "leveldone" is at least `needlevels`, once,
// when the screen starts.
class level_buttons : public pb::Behaviour {
public:
    int needlevels = 0;
    pb::Button* buttonelements = nullptr;  // the button on its own object, found when it starts

    void on_start() override;

    static void register_type(pb::Registry& registry);
};

namespace pb_game {

// The step every level select shares, for each level k = 2 … 6: its flag makes its button pressable
// and shows the tick of level k-1.
struct unlock_row {
    const bool* flag;
    pb::Button* button;
    pb::GameObject* tick;
};
void apply_unlocks(std::initializer_list<unlock_row> rows);

// Entering a level from a select screen: load it, time scale 1, music off.
void enter_level(pb::World& world, int build_index, pb::AudioSource* music);
// Moving on between menus: load, music on, the game banner and the screen's `reklamend1` gone.
void move_on(pb::World& world, int build_index, pb::AudioSource* music, pb::GameObject* reklamend1);

void register_select_screens(pb::Registry& registry);

}  // namespace pb_game
