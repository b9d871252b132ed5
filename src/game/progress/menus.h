// The menu components that do not belong to one league's select screen: the main menu, the
// tutorial entry and the start overlay, the pause panel, the return and replay actions, ball-shop
// navigation, the shop panel, the web link, the offline notice, the ceremony text and the one music
// object. Every move between screens is a load request, which takes effect when the action has
// finished; the steps after it still act on the current scene.
#pragma once

#include <string>

#include "platform/registry.h"

// The music object "müzik": the first instance created in the process keeps its object across
// loads; a copy that a later scene brings removes its own object at creation, so the music is never
// replaced, restarted or silenced by a load.
class Muzik : public pb::Behaviour {
public:
    static inline thread_local Muzik* obje = nullptr;

    void on_create() override;

    static void register_type(pb::Registry& registry);
};

class menu : public pb::Behaviour {
public:
    void play();
    void quit();
    void credits();
    void seremoni_bitis();

    static void register_type(pb::Registry& registry);
};

class tuttorial : public pb::Behaviour {
public:
    pb::GameObject* tut = nullptr;
    pb::GameObject* mail_text = nullptr;

    void tutorial();
    void tutoriala_gir();
    void anamenüdön();
    // Each press schedules one more hide and none is cancelled: the text hides 3 s after the first.
    void mail();
    void tut_1();
    void tut_1_false();

    static void register_type(pb::Registry& registry);

private:
    void mail_bitis();
};

// A run that stays frozen behind its start overlay until the player presses through it.
class baslangıc_tut : public pb::Behaviour {
public:
    pb::GameObject* tutorial = nullptr;

    void on_start() override;
    void baslangic_tut();

    static void register_type(pb::Registry& registry);
};

class ball_scene : public pb::Behaviour {
public:
    void balls_scene_amt();
    void balls_scene_lig1();
    void balls_scene_szn1();
    void balls_scene_szn2();
    void balls_scene_szn3();
    void balls_scene_geri_dön_amt();
    void balls_scene_geri_dön_lig1();
    void balls_scene_geri_dön_szn1();
    void balls_scene_geri_dön_szn2();
    void balls_scene_geri_dön_szn3();

    static void register_type(pb::Registry& registry);
};

class geri : public pb::Behaviour {
public:
    void geri_dön();

    static void register_type(pb::Registry& registry);
};

// The pause panel of a level. The return actions leave the time scale as it is (0 after a pause);
// the next action that sets it, such as entering a level, restores 1.
class pause_play : public pb::Behaviour {
public:
    pb::GameObject* pause = nullptr;
    pb::GameObject* play = nullptr;
    pb::GameObject* turn_menü = nullptr;
    pb::GameObject* reklamend1 = nullptr;
    pb::AudioSource* giris_muzik = nullptr;  // found when it starts

    void on_start() override;
    void durdur();
    void devam();
    void turnhe_amatörmenu();
    void turnhe_1ligmenu();

    static void register_type(pb::Registry& registry);
};

class antrenman_tamam : public pb::Behaviour {
public:
    void tekrar_oyna();
    void quit();

    static void register_type(pb::Registry& registry);
};

class open_shop : public pb::Behaviour {
public:
    pb::GameObject* shop_panel = nullptr;

    void shop_ac();
    void shop_kapat();

    static void register_type(pb::Registry& registry);
};

class url_pro : public pb::Behaviour {
public:
    std::string url;

    void open();

    static void register_type(pb::Registry& registry);
};

// The offline notice. The frame check only ever shows it; only `net_control` (or a new start)
// hides it, so a notice raised by a drop stays until the player asks again with a connection.
class internet : public pb::Behaviour {
public:
    pb::GameObject* panel = nullptr;

    void on_start() override;
    void on_update() override;
    void net_control();

    static void register_type(pb::Registry& registry);
};

// On a ceremony screen: the music comes back on and the game banner goes.
class finalseremoni_text : public pb::Behaviour {
public:
    pb::AudioSource* giris_muzik = nullptr;  // found when it starts

    void on_start() override;

    static void register_type(pb::Registry& registry);
};

namespace pb_game {

inline constexpr const char* music_object_name = "müzik";

// The audio source of the live music object, or null when there is none.
[[nodiscard]] pb::AudioSource* find_music(pb::World& world);
// Switching the music means enabling or disabling its source; a missing source is skipped.
void switch_music(pb::AudioSource* music, bool on);
// Destroys the object if there is one.
void destroy_if_present(pb::World& world, pb::GameObject* object);

void register_menus(pb::Registry& registry);

}  // namespace pb_game
