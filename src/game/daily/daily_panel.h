// The daily panel of the main menu: today's date and course, the course's state while the program
// makes it (a Play button once it is ready, the reason when it could not be made), a field for a
// course code (typed, or pasted with Ctrl+V), and the board of the last 30 days.
//
// The day's course is asked for when the panel opens. A code is read when the player presses its
// button: a code that does not parse says why on the line under the field; one that does is asked
// for, and its course starts as soon as it is ready, unless the player closes the panel first.
// Leaving a made course for the menu opens the menu on this panel again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/registry.h"
#include "platform/text.h"

namespace pb {
class World;
}

class gunluk_parkur : public pb::Behaviour {
public:
    // The menu opens on the panel once, after a made course is left.
    static inline thread_local bool acik_baslasin = false;

    pb::GameObject* panel = nullptr;
    pb::Text* tarih = nullptr;       // the date and today's code
    pb::Text* durum = nullptr;       // today's course: making, ready, failed
    pb::GameObject* oyna_bt = nullptr;
    pb::Text* kod_alani = nullptr;   // what the player has typed
    pb::Text* kod_durum = nullptr;   // what became of the code
    // The board in three columns of ten days, newest first: figures only, under a heading of the
    // scene's that names them.
    pb::Text* tablo_1 = nullptr;
    pb::Text* tablo_2 = nullptr;
    pb::Text* tablo_3 = nullptr;
    std::string tarih_yazi = pb::player_text("{0} · bugünün kodu {1}");
    std::string hazirlaniyor_yazi = pb::player_text("Bugünün parkuru hazırlanıyor…");
    std::string hazir_yazi = pb::player_text("Bugünün parkuru hazır");
    std::string olmadi_yazi = pb::player_text("Bugünün parkuru hazırlanamadı: {0}");
    std::string kod_bekliyor_yazi = pb::player_text("{0} hazırlanıyor… hazır olunca başlar");
    std::string kod_olmadi_yazi = pb::player_text("{0} hazırlanamadı: {1}");

    void on_start() override;
    void on_update() override;

    void ac();
    void kapat();
    void oyna();
    void kodu_oyna();
    void kodu_sil();

    [[nodiscard]] const std::string& typed() const { return typed_; }

    static void register_type(pb::Registry& registry);

private:
    void show_today();
    void show_code();
    void show_board();
    void start(std::uint64_t seed);

    std::string typed_;
    std::optional<std::uint64_t> waiting_;  // the code's seed being made, to start when ready
    std::string code_line_;
};

namespace pb_game::daily {

// From a made course back to the main menu, which opens on the daily panel.
void back_to_menu(pb::World& world, pb::GameObject* reklamend1);


}  // namespace pb_game::daily
