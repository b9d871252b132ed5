/*
 * Moves the player between scenes and switches panels, music and the game banner on the way. Most
 * actions here are a scene load by build index, followed by whatever the next screen relies on: a
 * running time scale, enabled music, or a banner that is gone. Components hold pointers to scene
 * objects as fields, and the small helpers at the top accept null, so an action still runs when a
 * field is not set. The music pointer is looked up in on_start and must be in place before an
 * action switches it. The register_type methods bind each field and action to a text name.
 */
#include "game/progress/menus.h"

#include "game/ads/banners.h"
#include "platform/world.h"

namespace pb_game {

// The lookup goes by object name, so it finds the object that Muzik keeps across loads as well as
// one placed in the current scene. Callers keep the result for their own lifetime, which works
// because the kept object outlives a scene change.
pb::AudioSource* find_music(pb::World& world) {
    pb::GameObject* o = world.find(music_object_name);
    return o ? o->audio() : nullptr;
}

// Takes null so that the result of find_music can be passed on without a check.
void switch_music(pb::AudioSource* music, bool on) {
    if (music) music->set_enabled(on);
}

// The destroyed() test matters when an action runs twice before the scene changes: the field still
// points at the object after the first call, and without the test it would be destroyed a second
// time.
void destroy_if_present(pb::World& world, pb::GameObject* object) {
    if (object && !object->destroyed()) world.destroy(*object);
}

namespace {

// An unset field makes this a no-op, so a scene can leave out a panel that one of these components
// would otherwise switch.
void show(pb::GameObject* o, bool on) {
    if (o) o->set_active(on);
}

}  // namespace

void register_menus(pb::Registry& registry) {
    Muzik::register_type(registry);
    menu::register_type(registry);
    tuttorial::register_type(registry);
    baslangıc_tut::register_type(registry);
    ball_scene::register_type(registry);
    geri::register_type(registry);
    pause_play::register_type(registry);
    antrenman_tamam::register_type(registry);
    open_shop::register_type(registry);
    url_pro::register_type(registry);
    internet::register_type(registry);
    finalseremoni_text::register_type(registry);
}

}  // namespace pb_game

using pb_game::show;

// ---- Muzik -----------------------------------------------------------------------------------------

void Muzik::on_create() {
    // The static pointer decides who stays: it is null only until the first instance has claimed
    // it. Nothing in this class clears it again; reset_progress_statics does, and without that the
    // next first instance on the same thread would take itself for a copy and destroy its object.
    if (!obje) {
        obje = this;
        world().keep_across_loads(object());
        return;
    }
    // Comparing with this keeps the claimed instance from destroying itself should creation run on
    // it again.
    if (obje != this) world().destroy(object());
}

void Muzik::register_type(pb::Registry& registry) { registry.add<Muzik>("Muzik"); }

// ---- menu ------------------------------------------------------------------------------------------

void menu::play() {
    // Scene 1 may be entered after a pause whose return action left the time scale at 0. Setting
    // it to 1 here keeps the next screen from standing still.
    world().load_scene(1);
    world().set_time_scale(1);
}

void menu::quit() { world().quit(); }

// Leaves the time scale as it is, unlike play and seremoni_bitis.
void menu::credits() { world().load_scene(18); }

// Takes the same two steps as play, so a change to the way into scene 1 belongs in both, and in
// geri::geri_dön.
void menu::seremoni_bitis() {
    world().load_scene(1);
    world().set_time_scale(1);
}

void menu::register_type(pb::Registry& registry) {
    registry.add<menu>("menu")
        .action("play", &menu::play)
        .action("quit", &menu::quit)
        .action("credits", &menu::credits)
        .action("seremoni_bitis", &menu::seremoni_bitis);
}

// ---- tuttorial -------------------------------------------------------------------------------------

void tuttorial::tutorial() { world().load_scene(19); }
void tuttorial::tutoriala_gir() { world().load_scene(19); }
void tuttorial::anamenüdön() { world().load_scene(0); }

// With presses at 0 s and 2 s the hides run at 3 s and 5 s, so the text raised again by the second
// press is visible for only one more second.
void tuttorial::mail() {
    show(mail_text, true);
    invoke(&tuttorial::mail_bitis, 3);
}

void tuttorial::mail_bitis() { show(mail_text, false); }
// The names read the other way round from the effect: tut_1 hides the object and tut_1_false shows
// it.
void tuttorial::tut_1() { show(tut, false); }
void tuttorial::tut_1_false() { show(tut, true); }

// mail_bitis is not among the actions because it is private and runs only through the delayed call
// in mail.
void tuttorial::register_type(pb::Registry& registry) {
    registry.add<tuttorial>("tuttorial")
        .field("tut", &tuttorial::tut)
        .field("mail_text", &tuttorial::mail_text)
        .action("tutorial", &tuttorial::tutorial)
        .action("tutoriala_gir", &tuttorial::tutoriala_gir)
        .action("anamenüdön", &tuttorial::anamenüdön)
        .action("mail", &tuttorial::mail)
        .action("tut_1", &tuttorial::tut_1)
        .action("tut_1_false", &tuttorial::tut_1_false);
}

// ---- baslangıc_tut ---------------------------------------------------------------------------------

void baslangıc_tut::on_start() { world().set_time_scale(0); }

// Undoes the freeze set in on_start. The overlay is destroyed rather than hidden, so it cannot be
// shown again in this scene, and a second press just sets the time scale to 1 once more.
void baslangıc_tut::baslangic_tut() {
    world().set_time_scale(1);
    pb_game::destroy_if_present(world(), tutorial);
}

void baslangıc_tut::register_type(pb::Registry& registry) {
    registry.add<baslangıc_tut>("baslangıc_tut")
        .field("tutorial", &baslangıc_tut::tutorial)
        .action("baslangic_tut", &baslangıc_tut::baslangic_tut);
}

// ---- ball_scene ------------------------------------------------------------------------------------

void ball_scene::balls_scene_amt() { world().load_scene(42); }
void ball_scene::balls_scene_lig1() { world().load_scene(43); }
void ball_scene::balls_scene_szn1() { world().load_scene(44); }
void ball_scene::balls_scene_szn2() { world().load_scene(45); }
void ball_scene::balls_scene_szn3() { world().load_scene(46); }
// The return targets repeat the select scenes loaded elsewhere: 2 and 10 are those of
// LEVELS::amatör and LEVELS::lig, and 21, 28 and 35 those of pro_lig::sezon1 to sezon3. If the
// scene order changes, these numbers have to change with them.
void ball_scene::balls_scene_geri_dön_amt() { world().load_scene(2); }
void ball_scene::balls_scene_geri_dön_lig1() { world().load_scene(10); }
void ball_scene::balls_scene_geri_dön_szn1() { world().load_scene(21); }
void ball_scene::balls_scene_geri_dön_szn2() { world().load_scene(28); }
void ball_scene::balls_scene_geri_dön_szn3() { world().load_scene(35); }

void ball_scene::register_type(pb::Registry& registry) {
    registry.add<ball_scene>("ball_scene")
        .action("balls_scene_amt", &ball_scene::balls_scene_amt)
        .action("balls_scene_lig1", &ball_scene::balls_scene_lig1)
        .action("balls_scene_szn1", &ball_scene::balls_scene_szn1)
        .action("balls_scene_szn2", &ball_scene::balls_scene_szn2)
        .action("balls_scene_szn3", &ball_scene::balls_scene_szn3)
        .action("balls_scene_geri_dön_amt", &ball_scene::balls_scene_geri_dön_amt)
        .action("balls_scene_geri_dön_lig1", &ball_scene::balls_scene_geri_dön_lig1)
        .action("balls_scene_geri_dön_szn1", &ball_scene::balls_scene_geri_dön_szn1)
        .action("balls_scene_geri_dön_szn2", &ball_scene::balls_scene_geri_dön_szn2)
        .action("balls_scene_geri_dön_szn3", &ball_scene::balls_scene_geri_dön_szn3);
}

// ---- geri ------------------------------------------------------------------------------------------

void geri::geri_dön() {
    world().load_scene(1);
    world().set_time_scale(1);
}

void geri::register_type(pb::Registry& registry) { registry.add<geri>("geri").action("geri_dön", &geri::geri_dön); }

// ---- pause_play ------------------------------------------------------------------------------------

void pause_play::on_start() { giris_muzik = pb_game::find_music(world()); }

// Freezes the game through the time scale and swaps the buttons; devam is the exact mirror. A
// panel added to one must be added to the other, or it stays in the wrong state after resuming.
// The music is not touched by either.
void pause_play::durdur() {
    world().set_time_scale(0);
    show(pause, false);
    show(play, true);
    show(turn_menü, true);
}

void pause_play::devam() {
    world().set_time_scale(1);
    show(pause, true);
    show(play, false);
    show(turn_menü, false);
}

// Repeats the steps of pb_game::move_on with scene 2: the music that enter_level switched off
// comes back on, and the banner and the end-of-level object go. A step added to move_on has to be
// added here and in turnhe_1ligmenu too.
void pause_play::turnhe_amatörmenu() {
    world().load_scene(2);
    pb_game::switch_music(giris_muzik, true);
    pb_game::destroy_game_banner();
    pb_game::destroy_if_present(world(), reklamend1);
}

// The same way out for the other league, whose select screen is scene 10.
void pause_play::turnhe_1ligmenu() {
    world().load_scene(10);
    pb_game::switch_music(giris_muzik, true);
    pb_game::destroy_game_banner();
    pb_game::destroy_if_present(world(), reklamend1);
}

void pause_play::register_type(pb::Registry& registry) {
    registry.add<pause_play>("pause_play")
        .field("pause", &pause_play::pause)
        .field("play", &pause_play::play)
        .field("turn_menü", &pause_play::turn_menü)
        .field("reklamend1", &pause_play::reklamend1)
        .action("durdur", &pause_play::durdur)
        .action("devam", &pause_play::devam)
        .action("turnhe_amatörmenu", &pause_play::turnhe_amatörmenu)
        .action("turnhe_1ligmenu", &pause_play::turnhe_1ligmenu);
}

// ---- antrenman_tamam -------------------------------------------------------------------------------

void antrenman_tamam::tekrar_oyna() {
    // Scene 3 is the one that amatör_lig_level::level_1 enters. This goes there without
    // enter_level, so the music stays as it was.
    world().load_scene(3);
    world().set_time_scale(1);
}

// Removes the banner by hand because loading scene 0 is not followed by move_on. The time scale
// keeps its value.
void antrenman_tamam::quit() {
    world().load_scene(0);
    pb_game::destroy_game_banner();
}

void antrenman_tamam::register_type(pb::Registry& registry) {
    registry.add<antrenman_tamam>("antrenman_tamam")
        .action("tekrar_oyna", &antrenman_tamam::tekrar_oyna)
        .action("quit", &antrenman_tamam::quit);
}

// ---- open_shop -------------------------------------------------------------------------------------

void open_shop::shop_ac() { show(shop_panel, true); }
void open_shop::shop_kapat() { show(shop_panel, false); }

void open_shop::register_type(pb::Registry& registry) {
    registry.add<open_shop>("open_shop")
        .field("shop_panel", &open_shop::shop_panel)
        .action("shop_ac", &open_shop::shop_ac)
        .action("shop_kapat", &open_shop::shop_kapat);
}

// ---- url_pro ---------------------------------------------------------------------------------------

void url_pro::open() { world().open_url(url); }

void url_pro::register_type(pb::Registry& registry) {
    registry.add<url_pro>("url_pro").field("url", &url_pro::url).action("open", &url_pro::open);
}

// ---- internet --------------------------------------------------------------------------------------

void internet::on_start() { show(panel, world().reachability() == pb::Reachability::not_reachable); }

void internet::on_update() {
    if (world().reachability() == pb::Reachability::not_reachable) show(panel, true);
}

void internet::net_control() {
    // Both kinds of connection hide the notice alike.
    show(panel, world().reachability() == pb::Reachability::not_reachable);
}

void internet::register_type(pb::Registry& registry) {
    registry.add<internet>("internet").field("panel", &internet::panel).action("net_control", &internet::net_control);
}

// ---- finalseremoni_text ----------------------------------------------------------------------------

void finalseremoni_text::on_start() {
    // The lookup has to come first: until then the pointer is null, and switch_music would skip it
    // without a sign.
    giris_muzik = pb_game::find_music(world());
    pb_game::switch_music(giris_muzik, true);
    pb_game::destroy_game_banner();
}

void finalseremoni_text::register_type(pb::Registry& registry) {
    registry.add<finalseremoni_text>("finalseremoni_text");
}
