/*
 * Shows the player's settings as label texts and turns button presses into changes to them.
 * Volume, switch and language presses copy the current values, alter one member and pass the whole
 * copy to `change`; key presses start a capture instead, and the defaults button restores
 * everything at once. Each of these then redraws the labels from the settings themselves, so a
 * label shows what was stored and not what was asked for. While the panel is active the redraw
 * also runs every frame, which picks up results that arrive later, such as a captured key.
 */
#include "game/progress/settings_panel.h"

#include <algorithm>
#include <iterator>

#include "platform/world.h"

namespace {

// A label left unset is skipped, so a panel may carry only some of them. The comparison matters
// because the redraw runs every frame: an unchanged text is not assigned again.
void put(pb::Text* label, const std::string& text) {
    if (label && label->text != text) label->text = text;
}

}  // namespace

// With the panel null or hidden no label is touched; `ac` redraws on opening, so stale texts are
// not left standing until the next frame.
void ayarlar::on_update() {
    if (panel && panel->active_self()) show_labels();
}

void ayarlar::show_labels() {
    const pb::Settings& s = world().settings();
    const pb::SettingsValues& v = s.values();
    put(ana_ses, std::to_string(v.master_volume) + "%");
    put(efekt_ses, std::to_string(v.effects_volume) + "%");
    put(muzik, v.music ? acik_yazi : kapali_yazi);
    put(tam_ekran, v.fullscreen ? acik_yazi : kapali_yazi);
    put(hayalet, v.ghost ? acik_yazi : kapali_yazi);
    put(destek_modu, v.assist ? acik_yazi : kapali_yazi);
    const std::string code = s.language();
    // A language that is not in the list is shown by its bare code.
    std::string name = code;
    for (const pb::Language& l : s.languages())
        if (l.code == code) name = l.name;
    put(dil, name);
    // The order must follow the values of `pb::Binding`: the index is compared with the captured
    // binding and also picks the entry of `v.keys`. The assertion checks only the count, so two
    // swapped entries would compile and show each other's keys.
    pb::Text* const keys[] = {tus_sol, tus_sag, tus_zipla, tus_sut, tus_durdur, tus_yukari, tus_asagi};
    static_assert(std::size(keys) == pb::binding_count);
    for (std::size_t i = 0; i < pb::binding_count; ++i) {
        // `capturing()` is tested before it is dereferenced, since it holds nothing while no key
        // is awaited.
        const bool waiting = s.capturing() && static_cast<std::size_t>(*s.capturing()) == i;
        put(keys[i], waiting ? bekle_yazi : std::string(pb::key_name(v.keys[i])));
    }
}

void ayarlar::ac() {
    if (!panel) return;
    panel->set_active(true);
    // The lock is noted only if the button was pressable at this moment; one that was already
    // disabled stays so after closing. Opening twice is harmless: the second call finds the button
    // disabled and leaves `locked_` true.
    if (kilitli_bt && kilitli_bt->button() && kilitli_bt->button()->interactable) {
        kilitli_bt->button()->interactable = false;
        locked_ = true;
    }
    show_labels();
}

void ayarlar::kapat() {
    if (panel) panel->set_active(false);
    // Gives back only what `ac` took, so closing a panel that locked nothing leaves the button
    // alone.
    if (locked_ && kilitli_bt && kilitli_bt->button()) kilitli_bt->button()->interactable = true;
    locked_ = false;
}

// `field` selects which volume moves. The result stays within 0 to 100: 95 plus a step of 10 gives
// 105 and is stored as 100, and the next step down then gives 90, not 95.
void ayarlar::volume(int pb::SettingsValues::*field, int step) {
    pb::SettingsValues v = world().settings().values();
    v.*field = std::clamp(v.*field + step, 0, 100);
    world().settings().change(v);
    show_labels();
}

void ayarlar::ana_ses_arti() { volume(&pb::SettingsValues::master_volume, adim); }
void ayarlar::ana_ses_eksi() { volume(&pb::SettingsValues::master_volume, -adim); }
void ayarlar::efekt_arti() { volume(&pb::SettingsValues::effects_volume, adim); }
void ayarlar::efekt_eksi() { volume(&pb::SettingsValues::effects_volume, -adim); }

void ayarlar::muzik_degistir() {
    pb::SettingsValues v = world().settings().values();
    v.music = !v.music;
    world().settings().change(v);
    show_labels();
}

void ayarlar::tam_ekran_degistir() {
    pb::SettingsValues v = world().settings().values();
    v.fullscreen = !v.fullscreen;
    world().settings().change(v);
    show_labels();
}

// The languages in turn, from the one in effect.
void ayarlar::dil_degistir() {
    pb::Settings& s = world().settings();
    const auto& languages = s.languages();
    if (languages.empty()) return;
    const std::string now = s.language();
    // Stays 0 when the current language is not listed, so the first one is chosen. Otherwise the
    // index wraps: with three languages, index 2 leads to (2 + 1) % 3 = 0. The empty list has
    // returned above, before the modulo and the lookup could fail.
    std::size_t next = 0;
    for (std::size_t i = 0; i < languages.size(); ++i)
        if (languages[i].code == now) next = (i + 1) % languages.size();
    pb::SettingsValues v = s.values();
    v.language = languages[next].code;
    s.change(v);
    show_labels();
}

// The key handlers do not wait for the key. The immediate redraw can show the waiting word, and
// the key's name returns through `on_update` once `capturing()` no longer names this binding.
void ayarlar::sol_tusu() { world().settings().capture_key(pb::Binding::steer_left), show_labels(); }
void ayarlar::sag_tusu() { world().settings().capture_key(pb::Binding::steer_right), show_labels(); }
void ayarlar::zipla_tusu() { world().settings().capture_key(pb::Binding::jump), show_labels(); }
void ayarlar::sut_tusu() { world().settings().capture_key(pb::Binding::shoot), show_labels(); }
void ayarlar::durdur_tusu() { world().settings().capture_key(pb::Binding::pause), show_labels(); }
void ayarlar::yukari_tusu() { world().settings().capture_key(pb::Binding::move_up), show_labels(); }
void ayarlar::asagi_tusu() { world().settings().capture_key(pb::Binding::move_down), show_labels(); }

// `field` picks the switch to flip, so one body serves every bool member of the values.
void ayarlar::toggle(bool pb::SettingsValues::*field) {
    pb::SettingsValues v = world().settings().values();
    v.*field = !(v.*field);
    world().settings().change(v);
    show_labels();
}

// Both take effect from the next level on: a level keeps what it started with.
void ayarlar::hayalet_degistir() { toggle(&pb::SettingsValues::ghost); }
void ayarlar::destek_degistir() { toggle(&pb::SettingsValues::assist); }

void ayarlar::varsayilan() {
    world().settings().restore_defaults();
    show_labels();
}

// `locked_` is left out on purpose of its role: it is running state that belongs to `ac` and
// `kapat` alone.
void ayarlar::register_type(pb::Registry& registry) {
    registry.add<ayarlar>("ayarlar")
        .field("panel", &ayarlar::panel)
        .field("kilitli_bt", &ayarlar::kilitli_bt)
        .field("ana_ses", &ayarlar::ana_ses)
        .field("efekt_ses", &ayarlar::efekt_ses)
        .field("muzik", &ayarlar::muzik)
        .field("tam_ekran", &ayarlar::tam_ekran)
        .field("dil", &ayarlar::dil)
        .field("tus_sol", &ayarlar::tus_sol)
        .field("tus_sag", &ayarlar::tus_sag)
        .field("tus_zipla", &ayarlar::tus_zipla)
        .field("tus_sut", &ayarlar::tus_sut)
        .field("tus_durdur", &ayarlar::tus_durdur)
        .field("tus_yukari", &ayarlar::tus_yukari)
        .field("tus_asagi", &ayarlar::tus_asagi)
        .field("hayalet", &ayarlar::hayalet)
        .field("destek_modu", &ayarlar::destek_modu)
        .field("acik_yazi", &ayarlar::acik_yazi)
        .field("kapali_yazi", &ayarlar::kapali_yazi)
        .field("bekle_yazi", &ayarlar::bekle_yazi)
        .field("adim", &ayarlar::adim)
        .action("ac", &ayarlar::ac)
        .action("kapat", &ayarlar::kapat)
        .action("ana_ses_arti", &ayarlar::ana_ses_arti)
        .action("ana_ses_eksi", &ayarlar::ana_ses_eksi)
        .action("efekt_arti", &ayarlar::efekt_arti)
        .action("efekt_eksi", &ayarlar::efekt_eksi)
        .action("muzik_degistir", &ayarlar::muzik_degistir)
        .action("tam_ekran_degistir", &ayarlar::tam_ekran_degistir)
        .action("dil_degistir", &ayarlar::dil_degistir)
        .action("sol_tusu", &ayarlar::sol_tusu)
        .action("sag_tusu", &ayarlar::sag_tusu)
        .action("zipla_tusu", &ayarlar::zipla_tusu)
        .action("sut_tusu", &ayarlar::sut_tusu)
        .action("durdur_tusu", &ayarlar::durdur_tusu)
        .action("yukari_tusu", &ayarlar::yukari_tusu)
        .action("asagi_tusu", &ayarlar::asagi_tusu)
        .action("varsayilan", &ayarlar::varsayilan)
        .action("hayalet_degistir", &ayarlar::hayalet_degistir)
        .action("destek_degistir", &ayarlar::destek_degistir);
}
