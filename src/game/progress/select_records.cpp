/*
 * Fills the labels of a select screen and runs the short note that explains a locked button. Names
 * come from the level catalogue and records from the saved preferences, both read once at start. A
 * press goes from kilit_ipucu, which takes the requirement from the button's level_buttons, to
 * kilit_notu, which shows the text and counts it down.
 */
#include "game/progress/select_records.h"

#include "game/goal/level_catalogue.h"
#include "game/progress/select_screens.h"
#include "game/saved/records.h"
#include "platform/text.h"
#include "platform/world.h"

namespace {

// The object's own text wins over one found in its children.
pb::Text* label_of(pb::GameObject* o) {
    if (!o) return nullptr;
    return o->text() ? o->text() : o->text_in_children();
}

}  // namespace

// ---- secim_rekorlari ------------------------------------------------------------------------------

void secim_rekorlari::on_start() {
    const bool assisted = world().settings().values().assist;
    for (std::size_t i = 0; i < 6; ++i) {
        // With ilk_bolum 22, i = 2 asks for build index 24. An index without a catalogue entry
        // leaves its labels untouched.
        const pb_game::level_entry* level = pb_game::level_at(ilk_bolum + static_cast<int>(i));
        if (!level) continue;
        // The size check lets a list hold fewer than six labels.
        if (pb::Text* name = i < adlar.size() ? label_of(adlar[i]) : nullptr) name->text = level->name;
        pb::Text* record = i < rekorlar.size() ? label_of(rekorlar[i]) : nullptr;
        if (!record) continue;
        const pb_game::level_record r = pb_game::records::read(world().prefs(), level->build_index, assisted);
        // A level without a record gets an empty text, which also clears any placeholder in the
        // label.
        record->text = r.any ? pb::player_text_with(assisted ? destekli_rekor_yazi : rekor_yazi,
                                                    {pb_game::stars_text(r.stars), pb_game::seconds_text(r.seconds)})
                             : std::string();
    }
}

void secim_rekorlari::register_type(pb::Registry& registry) {
    registry.add<secim_rekorlari>("secim_rekorlari")
        .field("ilk_bolum", &secim_rekorlari::ilk_bolum)
        .field("adlar", &secim_rekorlari::adlar)
        .field("rekorlar", &secim_rekorlari::rekorlar)
        .field("rekor_yazi", &secim_rekorlari::rekor_yazi)
        .field("destekli_rekor_yazi", &secim_rekorlari::destekli_rekor_yazi);
}

// ---- kilit_notu -----------------------------------------------------------------------------------

void kilit_notu::goster(const std::string& text) {
    if (!etiket) return;
    if (pb::Text* label = label_of(etiket)) label->text = text;
    etiket->set_active(true);
    // Sets the full time rather than adding to it, so repeated presses do not pile up.
    kalan_ = sure;
}

void kilit_notu::on_update() {
    // Zero or less means no note is running, so an idle note costs nothing and does not hide its
    // box every frame.
    if (kalan_ <= 0) return;
    kalan_ -= world().real_frame_time();
    if (kalan_ <= 0 && etiket) etiket->set_active(false);
}

void kilit_notu::register_type(pb::Registry& registry) {
    registry.add<kilit_notu>("kilit_notu").field("etiket", &kilit_notu::etiket).field("sure", &kilit_notu::sure);
}

// ---- kilit_ipucu ----------------------------------------------------------------------------------

void kilit_ipucu::goster() {
    // The lock is looked up on this same object, so both components must sit on the button.
    const level_buttons* lock = object().behaviour<level_buttons>();
    kilit_notu* note = notu ? notu->behaviour<kilit_notu>() : nullptr;
    if (!lock || !note) return;
    note->goster(pb_game::what_opens(lock->needlevels));
}

void kilit_ipucu::register_type(pb::Registry& registry) {
    registry.add<kilit_ipucu>("kilit_ipucu").field("notu", &kilit_ipucu::notu).action("goster", &kilit_ipucu::goster);
}
