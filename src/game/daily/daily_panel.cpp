/*
 * Runs the menu panel where the player starts the day's course or one named by a typed or pasted
 * code. Courses are made elsewhere, so on_update polls their status each frame while the panel is
 * open and redraws the labels. The code side rests on three fields: typed_ is the text entered,
 * waiting_ the seed to start once ready, and code_line_ the message shown when nothing is awaited.
 * Both ways of playing end in start, which leaves the menu only if the course can be played.
 */
#include "game/daily/daily_panel.h"

#include <algorithm>

#include "game/daily/course_code.h"
#include "game/daily/daily_course.h"
#include "game/progress/menus.h"
#include "game/progress/select_screens.h"
#include "platform/world.h"

namespace {

// Acts only on a difference, since on_update calls this every frame.
void show(pb::GameObject* o, bool on) {
    if (o && o->active_self() != on) o->set_active(on);
}

void put(pb::Text* label, const std::string& text) {
    if (label && label->text != text) label->text = text;
}

// A field holds a code written with spaces around its dashes, and no more.
constexpr std::size_t field_length = 16;

// Wider than the code alphabet: a U may be typed, and parse then names the problem when the player
// tries to play.
bool fits_a_code(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == ' ';
}

}  // namespace

void gunluk_parkur::on_start() {
    show(panel, false);
    // The day's course is asked for as the menu opens, where it is made in the background: it
    // takes a while, and is often ready by the time the player opens the panel.
    pb::Courses& courses = world().courses();
    const std::uint64_t today = pb_game::daily::seed_of_today(world());
    // Where courses are not made in the background, the request is left to ac, when the player
    // opens the panel. The status test avoids asking again for one already requested.
    if (courses.made_in_background() && courses.status(today).readiness == pb::CourseReadiness::none)
        courses.request(today);
    if (acik_baslasin) {
        // Cleared before opening, so one return from a course opens the panel once and later
        // visits to the menu start with it closed.
        acik_baslasin = false;
        ac();
    }
}

void gunluk_parkur::ac() {
    typed_.clear();
    waiting_.reset();
    code_line_.clear();
    show(panel, true);
    // Asked without the test in on_start, which may have skipped the request or run on an earlier
    // date.
    world().courses().request(pb_game::daily::seed_of_today(world()));
    show_today();
    show_code();
    show_board();
}

void gunluk_parkur::kapat() {
    // Forgets the awaited code, so a course finished later does not start by itself.
    waiting_.reset();
    show(panel, false);
}

void gunluk_parkur::on_update() {
    if (!panel || !panel->active_self()) return;
    const pb::Input& in = world().input();
    bool changed = false;
    if (in.went_down(pb::Key::backspace) && !typed_.empty()) {
        // Only ASCII gets into typed_, so removing one byte removes one whole character.
        typed_.pop_back();
        changed = true;
    }
    // A paste arrives as one piece: a code copied with words around it is taken out of them.
    const std::optional<std::uint64_t> pasted =
        in.typed().size() > 1 ? pb_game::course_code::find_in(in.typed()) : std::nullopt;
    if (pasted) {
        // Replaces whatever was in the field with the code in its standard form. A paste without a
        // valid code goes through the character filter below instead.
        typed_ = pb_game::course_code::encode(*pasted);
        changed = true;
    } else {
        for (const char c : in.typed())
            if (fits_a_code(c) && typed_.size() < field_length) {
                typed_ += c;
                changed = true;
            }
    }
    // Any edit ends the wait; otherwise a course could start for a code no longer in the field.
    if (changed) {
        code_line_.clear();
        waiting_.reset();
    }
    if (waiting_) {
        const pb::CourseStatus s = world().courses().status(*waiting_);
        if (s.readiness == pb::CourseReadiness::ready) {
            start(*waiting_);
            // Leaves at once, as start has cleared waiting_ and may have begun to load the course.
            return;
        }
        if (s.readiness == pb::CourseReadiness::failed) {
            // Built before the reset below, because the message names the awaited code.
            code_line_ = pb::player_text_with(kod_olmadi_yazi, {pb_game::course_code::encode(*waiting_), s.why});
            waiting_.reset();
        }
    }
    // Redrawn each frame so that a change of readiness, or of date at midnight, shows without
    // reopening. The board is filled only by ac.
    show_today();
    show_code();
}

void gunluk_parkur::show_today() {
    const std::int32_t today = pb_game::daily::day_number(world().local_now());
    const std::uint64_t seed = pb_game::daily::seed_of_day(today);
    put(tarih, pb::player_text_with(tarih_yazi, {pb_game::daily::day_text(today), pb_game::course_code::encode(seed)}));
    const pb::CourseStatus s = world().courses().status(seed);
    switch (s.readiness) {
        case pb::CourseReadiness::none:
        case pb::CourseReadiness::making: put(durum, hazirlaniyor_yazi); break;
        case pb::CourseReadiness::ready: put(durum, hazir_yazi); break;
        case pb::CourseReadiness::failed: put(durum, pb::player_text_with(olmadi_yazi, {s.why})); break;
    }
    // The play button exists for the player only while the course is ready, so it vanishes again
    // if the date moves on to a course still being made.
    show(oyna_bt, s.readiness == pb::CourseReadiness::ready);
}

void gunluk_parkur::show_code() {
    // The underscore stands as a cursor and is never part of typed_.
    put(kod_alani, typed_ + "_");
    if (waiting_) put(kod_durum, pb::player_text_with(kod_bekliyor_yazi, {pb_game::course_code::encode(*waiting_)}));
    else put(kod_durum, code_line_);
}

void gunluk_parkur::show_board() {
    std::string columns[3];
    int row = 0;
    for (const pb_game::daily::board_row& r : pb_game::daily::board(world().prefs(), world().local_now())) {
        // Ten rows to a column: rows 0 to 9 go to the first, 10 to 19 to the second. The cap at 2
        // keeps the index inside the array, so a longer board would lengthen the third column.
        std::string& column = columns[std::min(2, row / 10)];
        if (!column.empty()) column += '\n';
        column += pb_game::daily::board_line(r);
        ++row;
    }
    put(tablo_1, columns[0]);
    put(tablo_2, columns[1]);
    put(tablo_3, columns[2]);
}

void gunluk_parkur::oyna() {
    start(pb_game::daily::seed_of_today(world()));
}

void gunluk_parkur::kodu_oyna() {
    const pb_game::course_code::parsed code = pb_game::course_code::parse(typed_);
    // The refused text stays in the field for the player to correct.
    if (!code.ok()) {
        waiting_.reset();
        code_line_ = pb_game::course_code::refusal_text(code.why);
        show_code();
        return;
    }
    // Shows the code as it was understood, with o turned into 0 and the dashes in place. This is
    // not an edit in on_update's sense, so it does not cancel the wait.
    typed_ = pb_game::course_code::encode(code.seed);
    world().courses().request(code.seed);
    waiting_ = code.seed;
    // A course already made starts now; otherwise on_update starts it when its status turns ready.
    if (world().courses().status(code.seed).readiness == pb::CourseReadiness::ready) start(code.seed);
    else show_code();
}

void gunluk_parkur::kodu_sil() {
    typed_.clear();
    waiting_.reset();
    code_line_.clear();
    show_code();
}

// The seed is taken by value because on_update passes the content of waiting_, which is cleared
// first.
void gunluk_parkur::start(std::uint64_t seed) {
    waiting_.reset();
    // On a refusal the menu stays as it is, with time scale and music untouched.
    if (!world().courses().play(seed)) return;
    world().set_time_scale(1);
    pb_game::switch_music(pb_game::find_music(world()), false);
}

void gunluk_parkur::register_type(pb::Registry& registry) {
    using T = gunluk_parkur;
    registry.add<T>("gunluk_parkur")
        .field("panel", &T::panel)
        .field("tarih", &T::tarih)
        .field("durum", &T::durum)
        .field("oyna_bt", &T::oyna_bt)
        .field("kod_alani", &T::kod_alani)
        .field("kod_durum", &T::kod_durum)
        .field("tablo_1", &T::tablo_1)
        .field("tablo_2", &T::tablo_2)
        .field("tablo_3", &T::tablo_3)
        .field("tarih_yazi", &T::tarih_yazi)
        .field("hazirlaniyor_yazi", &T::hazirlaniyor_yazi)
        .field("hazir_yazi", &T::hazir_yazi)
        .field("olmadi_yazi", &T::olmadi_yazi)
        .field("kod_bekliyor_yazi", &T::kod_bekliyor_yazi)
        .field("kod_olmadi_yazi", &T::kod_olmadi_yazi)
        .action("ac", &T::ac)
        .action("kapat", &T::kapat)
        .action("oyna", &T::oyna)
        .action("kodu_oyna", &T::kodu_oyna)
        .action("kodu_sil", &T::kodu_sil);
}

namespace pb_game::daily {

void back_to_menu(pb::World& world, pb::GameObject* reklamend1) {
    // Set before moving on, since the next menu's on_start reads it; being static, it outlives
    // this scene's components.
    gunluk_parkur::acik_baslasin = true;
    move_on(world, 0, find_music(world), reklamend1);
}

}  // namespace pb_game::daily
