/*
 * Runs the league, season and level select screens: it opens buttons according to progress and
 * loads the chosen scene. Progress reaches the buttons in two ways: static flags, polled every
 * frame by the screen classes, and a saved number, which level_buttons compares once at start.
 * Unlocking only ever turns things on, so a button has to begin as not interactable for its lock
 * to show. Presses then go through enter_level, which silences the music for play, or move_on,
 * which brings it back and clears the adverts. On the made course the season classes hand over to
 * the daily code instead.
 */
#include "game/progress/select_screens.h"

#include "game/ads/banners.h"
#include "game/daily/daily_course.h"
#include "game/daily/daily_panel.h"
#include "game/saved/keys.h"
#include "game/progress/menus.h"
#include "platform/world.h"

namespace pb_game {

// Called every frame by the screens, so a flag that turns true while a screen is open takes effect
// on the next frame. A false flag skips its row and locks nothing again.
void apply_unlocks(std::initializer_list<unlock_row> rows) {
    for (const unlock_row& r : rows) {
        // The flag pointer is read without a check and must not be null, while button and tick may
        // be.
        if (!*r.flag) continue;
        if (r.button) r.button->interactable = true;
        // The test avoids activating an already active tick on every frame.
        if (r.tick && !r.tick->active_self()) r.tick->set_active(true);
    }
}

// The counterpart of move_on for going into play. It sets the time scale to 1, since a pause may
// have left it at 0, and turns the music off until one of the ways out turns it on.
void enter_level(pb::World& world, int build_index, pb::AudioSource* music) {
    world.load_scene(build_index);
    world.set_time_scale(1);
    switch_music(music, false);
}

// Used between select screens and for leaving a level. It does not set the time scale, so a select
// screen reached from a pause still runs at 0 until enter_level or another action restores it.
void move_on(pb::World& world, int build_index, pb::AudioSource* music, pb::GameObject* reklamend1) {
    world.load_scene(build_index);
    switch_music(music, true);
    destroy_game_banner();
    destroy_if_present(world, reklamend1);
}

namespace {

// The short form of apply_unlocks for a button that has no tick.
void enable(const bool flag, pb::Button* button) {
    if (flag && button) button->interactable = true;
}

}  // namespace

void register_select_screens(pb::Registry& registry) {
    LEVELS::register_type(registry);
    amatör_lig_level::register_type(registry);
    Lig_1::register_type(registry);
    pro_lig::register_type(registry);
    champions::register_type(registry);
    // The three seasons share one template, so each passes in the name it is registered under.
    sezon1::register_type(registry, "sezon1");
    sezon2::register_type(registry, "sezon2");
    sezon3::register_type(registry, "sezon3");
    level_buttons::register_type(registry);
}

}  // namespace pb_game

// ---- LEVELS ----------------------------------------------------------------------------------------

void LEVELS::on_start() { giris_muzik = pb_game::find_music(world()); }

// Inside this class pro_lig means the static flag, not the class of the same name.
void LEVELS::on_update() {
    pb_game::enable(lig1, lig1_btn);
    pb_game::enable(pro_lig, pro_lig_btn);
}

// Scenes 2, 10 and 20 are the screens one level down. Going through move_on also clears the banner
// and reklamend1, which the plain load in anamenü_dön does not.
void LEVELS::amatör() { pb_game::move_on(world(), 2, giris_muzik, reklamend1); }
void LEVELS::lig() { pb_game::move_on(world(), 10, giris_muzik, reklamend1); }
void LEVELS::profesional() { pb_game::move_on(world(), 20, giris_muzik, reklamend1); }
void LEVELS::anamenü_dön() { world().load_scene(0); }

void LEVELS::register_type(pb::Registry& registry) {
    registry.add<LEVELS>("LEVELS")
        .field("reklamend1", &LEVELS::reklamend1)
        .field("lig1_btn", &LEVELS::lig1_btn)
        .field("pro_lig_btn", &LEVELS::pro_lig_btn)
        .action("amatör", &LEVELS::amatör)
        .action("lig", &LEVELS::lig)
        .action("profesional", &LEVELS::profesional)
        .action("anamenü_dön", &LEVELS::anamenü_dön);
}

// ---- amatör_lig_level ------------------------------------------------------------------------------

void amatör_lig_level::on_start() {
    // The first level is open from the start; the flag is static, so it stays true after the scene
    // is gone.
    level1 = true;
    giris_muzik = pb_game::find_music(world());
}

void amatör_lig_level::on_update() {
    // Level 1 has no row, since nothing has to unlock it. The tick names run one behind the
    // levels: level2 goes with tik, level3 with tik1, and so on to level6 with tik4.
    pb_game::apply_unlocks({{&level2, level2_bt, tik},
                            {&level3, level3_bt, tik1},
                            {&level4, level4_bt, tik2},
                            {&level5, level5_bt, tik3},
                            {&level6, level6_bt, tik4}});
    pb_game::enable(lig1, lig1_btn);
}

// Level n of this league is scene 2 + n, so level_6 loads 8.
void amatör_lig_level::level_1() { pb_game::enter_level(world(), 3, giris_muzik); }
void amatör_lig_level::level_2() { pb_game::enter_level(world(), 4, giris_muzik); }
void amatör_lig_level::level_3() { pb_game::enter_level(world(), 5, giris_muzik); }
void amatör_lig_level::level_4() { pb_game::enter_level(world(), 6, giris_muzik); }
void amatör_lig_level::level_5() { pb_game::enter_level(world(), 7, giris_muzik); }
void amatör_lig_level::level_6() { pb_game::enter_level(world(), 8, giris_muzik); }
// These enter the next league's levels, where level n is scene 10 + n: lig1_lvl1 loads 11 and
// lig1_lvl7 loads 17. They live here because Lig_1 registers no actions of its own.
void amatör_lig_level::lig1_lvl1() { pb_game::enter_level(world(), 11, giris_muzik); }
void amatör_lig_level::lig1_lvl2() { pb_game::enter_level(world(), 12, giris_muzik); }
void amatör_lig_level::lig1_lvl3() { pb_game::enter_level(world(), 13, giris_muzik); }
void amatör_lig_level::lig1_lvl4() { pb_game::enter_level(world(), 14, giris_muzik); }
void amatör_lig_level::lig1_lvl5() { pb_game::enter_level(world(), 15, giris_muzik); }
void amatör_lig_level::lig1_lvl6() { pb_game::enter_level(world(), 16, giris_muzik); }
void amatör_lig_level::lig1_lvl7() { pb_game::enter_level(world(), 17, giris_muzik); }

void amatör_lig_level::register_type(pb::Registry& registry) {
    using T = amatör_lig_level;
    registry.add<T>("amatör_lig_level")
        .field("tik", &T::tik)
        .field("tik1", &T::tik1)
        .field("tik2", &T::tik2)
        .field("tik3", &T::tik3)
        .field("tik4", &T::tik4)
        .field("level1_bt", &T::level1_bt)
        .field("level2_bt", &T::level2_bt)
        .field("level3_bt", &T::level3_bt)
        .field("level4_bt", &T::level4_bt)
        .field("level5_bt", &T::level5_bt)
        .field("level6_bt", &T::level6_bt)
        .field("lig1_btn", &T::lig1_btn)
        .action("level_1", &T::level_1)
        .action("level_2", &T::level_2)
        .action("level_3", &T::level_3)
        .action("level_4", &T::level_4)
        .action("level_5", &T::level_5)
        .action("level_6", &T::level_6)
        .action("lig1_lvl1", &T::lig1_lvl1)
        .action("lig1_lvl2", &T::lig1_lvl2)
        .action("lig1_lvl3", &T::lig1_lvl3)
        .action("lig1_lvl4", &T::lig1_lvl4)
        .action("lig1_lvl5", &T::lig1_lvl5)
        .action("lig1_lvl6", &T::lig1_lvl6)
        .action("lig1_lvl7", &T::lig1_lvl7);
}

// ---- Lig_1 -----------------------------------------------------------------------------------------

void Lig_1::on_start() { level1 = true; }

// The ticks are numbered differently from amatör_lig_level: level2 goes with tik1, then level3
// with tik_2 up to level6 with tik_5. Copying rows between the two classes would pair the wrong
// ticks.
void Lig_1::on_update() {
    pb_game::apply_unlocks({{&level2, level2_bt, tik1},
                            {&level3, level3_bt, tik_2},
                            {&level4, level4_bt, tik_3},
                            {&level5, level5_bt, tik_4},
                            {&level6, level6_bt, tik_5}});
}

void Lig_1::register_type(pb::Registry& registry) {
    registry.add<Lig_1>("Lig_1")
        .field("tik1", &Lig_1::tik1)
        .field("tik_2", &Lig_1::tik_2)
        .field("tik_3", &Lig_1::tik_3)
        .field("tik_4", &Lig_1::tik_4)
        .field("tik_5", &Lig_1::tik_5)
        .field("level1_bt", &Lig_1::level1_bt)
        .field("level2_bt", &Lig_1::level2_bt)
        .field("level3_bt", &Lig_1::level3_bt)
        .field("level4_bt", &Lig_1::level4_bt)
        .field("level5_bt", &Lig_1::level5_bt)
        .field("level6_bt", &Lig_1::level6_bt)
        .field("lig1_btn", &Lig_1::lig1_btn);
}

// ---- pro_lig ---------------------------------------------------------------------------------------

void pro_lig::on_start() { giris_muzik = pb_game::find_music(world()); }

// Here champions is the static flag of this class, which hides the component class of that name.
// The underscore sets the flags sezon_2 and sezon_3 apart from the actions sezon2 and sezon3.
void pro_lig::on_update() {
    pb_game::enable(sezon_2, sezon2_btn);
    pb_game::enable(sezon_3, sezon3_btn);
    pb_game::enable(champions, champions_btn);
}

// A made course wears a season's panels: its way out leads to the daily panel.
void pro_lig::sezon1() { move_on_from_here(21); }
// The seasons' select scenes lie seven apart: 21, 28 and 35, each followed by its six levels.
void pro_lig::sezon2() { move_on_from_here(28); }
void pro_lig::sezon3() { move_on_from_here(35); }

void pro_lig::move_on_from_here(int build_index) {
    // The scene is tested at the press because the same panel serves both cases. On the made
    // course build_index is ignored, so all three season actions lead to the same place.
    if (world().scene_index() == pb::made_course_scene) pb_game::daily::back_to_menu(world(), reklamend1);
    else pb_game::move_on(world(), build_index, giris_muzik, reklamend1);
}
void pro_lig::anamenü_dön() { world().load_scene(1); }

void pro_lig::register_type(pb::Registry& registry) {
    registry.add<pro_lig>("pro_lig")
        .field("reklamend1", &pro_lig::reklamend1)
        .field("sezon2_btn", &pro_lig::sezon2_btn)
        .field("sezon3_btn", &pro_lig::sezon3_btn)
        .field("champions_btn", &pro_lig::champions_btn)
        .action("sezon1", &pro_lig::sezon1)
        .action("sezon2", &pro_lig::sezon2)
        .action("sezon3", &pro_lig::sezon3)
        .action("anamenü_dön", &pro_lig::anamenü_dön);
}

// ---- champions -------------------------------------------------------------------------------------

void champions::on_start() {
    // Hides the notice at start, so the scene may store it visible.
    if (yakinda) yakinda->set_active(false);
}

// Each press schedules its own hide. Pressed at 0 s and again at 1.5 s, the notice is hidden at 2
// s, half a second after the second press, and the later hide at 3.5 s then finds it hidden
// already.
void champions::ac() {
    if (yakinda) yakinda->set_active(true);
    invoke(&champions::kapat, 2);
}

// Reached through the delayed call in ac and not registered as an action.
void champions::kapat() {
    if (yakinda) yakinda->set_active(false);
}

void champions::register_type(pb::Registry& registry) {
    registry.add<champions>("champions").field("yakinda", &champions::yakinda).action("ac", &champions::ac);
}

// ---- sezon1, sezon2, sezon3 ------------------------------------------------------------------------

template <class Self, int FirstLevelScene>
void sezon_secimi<Self, FirstLevelScene>::on_start() {
    // Sets the flag of this season alone, as each instantiation has its own static fields.
    level1 = true;
    giris_muzik = pb_game::find_music(this->world());
}

template <class Self, int FirstLevelScene>
void sezon_secimi<Self, FirstLevelScene>::on_update() {
    // Pairs levels and ticks as amatör_lig_level does, starting with level2 and tik.
    pb_game::apply_unlocks({{&level2, level2_bt, tik},
                            {&level3, level3_bt, tik1},
                            {&level4, level4_bt, tik2},
                            {&level5, level5_bt, tik3},
                            {&level6, level6_bt, tik4}});
}

// The argument is an offset from the season's first level scene, so it counts from 0: for sezon1,
// enter(0) loads scene 22 and enter(5) loads 27. A value of 6 would already give 28, the select
// screen of the next season.
template <class Self, int FirstLevelScene>
void sezon_secimi<Self, FirstLevelScene>::enter(int level) {
    // A made course wears a season's panels: its replay plays the made course again.
    if (this->world().scene_index() == pb::made_course_scene) {
        // play_again is not handed the music pointer, so the music is switched off here, as
        // enter_level does on the normal path.
        pb_game::switch_music(giris_muzik, false);
        pb_game::daily::play_again(this->world());
        // Without this return the season's own level would be requested as well.
        return;
    }
    pb_game::enter_level(this->world(), FirstLevelScene + level, giris_muzik);
}

template <class Self, int FirstLevelScene>
void sezon_secimi<Self, FirstLevelScene>::register_type(pb::Registry& registry, const char* name) {
    using G = pb::GameObject*;
    using B = pb::Button*;
    // The members belong to the base template, so &Self::tik has the type of a pointer into the
    // base, not into Self. The explicit field types and the casts on the actions turn them into
    // members of Self, which the registry entry for Self works with.
    registry.add<Self>(name)
        .template field<G>("tik", &Self::tik)
        .template field<G>("tik1", &Self::tik1)
        .template field<G>("tik2", &Self::tik2)
        .template field<G>("tik3", &Self::tik3)
        .template field<G>("tik4", &Self::tik4)
        .template field<B>("level1_bt", &Self::level1_bt)
        .template field<B>("level2_bt", &Self::level2_bt)
        .template field<B>("level3_bt", &Self::level3_bt)
        .template field<B>("level4_bt", &Self::level4_bt)
        .template field<B>("level5_bt", &Self::level5_bt)
        .template field<B>("level6_bt", &Self::level6_bt)
        .template field<B>("lig1_btn", &Self::lig1_btn)
        .action("level_1", static_cast<void (Self::*)()>(&Self::level_1))
        .action("level_2", static_cast<void (Self::*)()>(&Self::level_2))
        .action("level_3", static_cast<void (Self::*)()>(&Self::level_3))
        .action("level_4", static_cast<void (Self::*)()>(&Self::level_4))
        .action("level_5", static_cast<void (Self::*)()>(&Self::level_5))
        .action("level_6", static_cast<void (Self::*)()>(&Self::level_6));
}

// The template's methods are defined in this file, so each season has to be instantiated here for
// other files to link against it. The numbers are the first level scenes, one past the select
// scenes 21, 28 and 35 that pro_lig loads.
template class sezon_secimi<sezon1, 22>;
template class sezon_secimi<sezon2, 29>;
template class sezon_secimi<sezon3, 36>;

// ---- level_buttons ---------------------------------------------------------------------------------

void level_buttons::on_start() {
    // The button is taken from this component's own object; without one, nothing happens.
    buttonelements = object().button();
    // The limit is inclusive: with needlevels 3, a saved value of 3 opens the button and 2 leaves
    // it as the scene set it. The value is read only here, so progress saved later shows the next
    // time the screen starts.
    if (buttonelements && world().prefs().get_int(pb_game::keys::level_done) >= needlevels)
        buttonelements->interactable = true;
}

void level_buttons::register_type(pb::Registry& registry) {
    registry.add<level_buttons>("level_buttons").field("needlevels", &level_buttons::needlevels);
}
