/*
 * Turns the end of a run into lines of text. print_objects walks the engine's objects once and
 * describes those not destroyed. RunPanels works in two steps: after_frame copies what the results
 * and failure panels hold while they exist, and print later writes those copies, adding saved
 * records read from the preferences. Since print never looks at the panels themselves, a frame
 * without an after_frame call can lose what was shown only then. Wording passes through the
 * catalogue and is escaped before it is written.
 */
#include "host/sim_summary.h"

#include <cmath>
#include <iomanip>
#include <sstream>

#include "engine/shown_text.h"
#include "host/behaviour_kind.h"
#include "host/key_prompts.h"
#include "game/daily/daily_course.h"
#include "game/failure/run_end.h"
#include "game/goal/level_catalogue.h"
#include "game/goal/results_panel.h"
#include "game/saved/records.h"
#include "base/numbers.h"
#include "platform/log.h"

namespace pb_host {
namespace {

// Anything that would round to zero is written as plain zero, so a tiny negative value does not
// gain a sign: -0.0004 gives 0.000, while -0.0006 still gives -0.001.
std::string fixed3(float v) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(3) << (std::fabs(v) < 0.0005f ? 0.0f : v);
    return s.str();
}

}  // namespace

void print_objects(pb_engine::Engine& engine, std::ostream& out, const pb_engine::Catalogue* catalogue) {
    // The keys a text names are the keyboard's: the runner has no pad.
    const KeyPrompts prompts = key_prompts(engine.settings().values(), InputDevice::keyboard, catalogue);
    // The order matters: the catalogue supplies the wording first, the key prompts are filled into
    // that wording, and escaping comes last so that it covers what both steps put in.
    auto shown = [&](const std::string& text) {
        return pb::escape_log_line(fill_key_prompts(pb_engine::shown_text(catalogue, text), prompts));
    };
    for (const auto& o : engine.objects()) {
        if (o->destroyed()) continue;
        const pb::Vec3 p = o->transform().position();
        out << "object " << o->name() << " active=" << (o->active_in_hierarchy() ? 1 : 0) << " position=("
            << fixed3(p.x) << ", " << fixed3(p.y) << ", " << fixed3(p.z) << ")";
        if (o->camera()) out << " camera=" << (o->camera()->enabled() ? "on" : "off");
        if (o->button()) out << " interactable=" << (o->button()->interactable ? 1 : 0);
        // A button prints the label found among its children even when that is empty; an object
        // that is no button prints its own text only when there is some.
        if (const pb::Text* label = o->button() ? o->text_in_children() : nullptr)
            out << " label=\"" << shown(label->text) << "\"";
        else if (const pb::Text* own = o->button() ? nullptr : o->text(); own && !own->text.empty())
            out << " text=\"" << shown(own->text) << "\"";
        out << "\n";
    }
}

namespace {

std::string said(const std::string& text, const pb_engine::Catalogue* catalogue) {
    std::string out(1, '"');
    out += pb::escape_log_line(pb_engine::shown_text(catalogue, text));
    out += '"';
    return out;
}

std::string record_text(const pb_game::level_record& r) {
    return "time " + pb_game::seconds_text(r.seconds) + " s stars " + std::to_string(r.stars) + " health " +
           pb_base::format_fixed(r.health, 1);
}

}  // namespace

// The static `son` can be read without a panel object, which is what makes the results reachable
// after the scene has changed. The scene check accepts them only for the level where a panel was
// last seen.
void RunPanels::after_frame(const pb_engine::Engine& engine) {
    // Shown in the frame that left for a ceremony: the panel has gone with its scene, its results have not.
    if (sonuc_paneli::son.scene == level_scene_ && sonuc_paneli::son.shown.shown) result_ = sonuc_paneli::son.shown;
    for (const auto& o : engine.objects()) {
        if (o->destroyed()) continue;
        for (const auto& b : o->behaviours()) {
            // The kind is the position in the type list, 0 for sonuc_paneli and 1 for
            // bitis_nedeni. The static_casts below rely on it, so the list and the numbers must
            // change together.
            const int kind = kind_of<sonuc_paneli, bitis_nedeni>(*b);
            if (kind == 0) {
                const auto* panel = static_cast<const sonuc_paneli*>(b.get());
                has_panel_ = true;
                two_stars_ = panel->yildiz2_sure;
                three_stars_ = panel->yildiz3_sure;
                three_stars_health_ = panel->yildiz3_can;
                scored_ = panel->outcome().scored;
                if (panel->bolum_adi) name_ = panel->bolum_adi->text;
                // scored_ follows the panel seen last, but result_ is replaced only by a scored
                // outcome. A level restarted and left unfinished therefore clears scored_, and
                // print leaves out the older result.
                if (scored_) result_ = panel->outcome();
                level_scene_ = engine.scene_index();
            }
            const auto* reason = kind == 1 ? static_cast<const bitis_nedeni*>(b.get()) : nullptr;
            // The text is copied and never cleared, so a reason seen in one frame is still printed
            // after its object has been hidden or unloaded.
            if (reason && o->active_self() && reason->satir && !reason->satir->text.empty()) {
                reason_ = reason->satir->text;
                if (reason->para_satiri && !reason->para_satiri->text.empty()) coins_line_ = reason->para_satiri->text;
            }
        }
    }
}

void RunPanels::print(const pb::PrefStore& prefs, std::ostream& out, const pb_engine::Catalogue* catalogue) const {
    if (scored_) {
        // A made course is named by its panel: no catalogue lists it.
        std::string name = name_;
        if (const pb_game::level_entry* level = pb_game::level_at(level_scene_)) name = level->name;
        const sonuc_paneli::result& r = result_;
        out << "results: scene " << level_scene_ << " " << said(name, catalogue) << " time "
            << pb_game::seconds_text(r.figures.seconds) << " s health " << pb_base::format_fixed(r.figures.health, 1)
            << " coins " << r.coins << " stars " << r.figures.stars << (r.assisted ? " assisted" : "");
        if (r.better.any())
            out << " new best:" << (r.better.time ? " time" : "") << (r.better.stars ? " stars" : "")
                << (r.better.health ? " health" : "");
        out << (r.shown ? "" : " (the panel was not up yet)") << "\n";
    }
    if (has_panel_)
        out << "stars: two within " << pb_game::seconds_text(two_stars_) << " s, three within "
            << pb_game::seconds_text(three_stars_) << " s with health " << pb_base::format_fixed(three_stars_health_, 1)
            << "\n";
    if (reason_) {
        out << "failure: " << said(*reason_, catalogue);
        if (coins_line_) out << " " << said(*coins_line_, catalogue);
        out << "\n";
    }
    // A non-empty made_place marks a made course; its record is looked up by that place, and only
    // the one without the assist.
    if (scored_ && !result_.made_place.empty()) {
        // What a made course kept: the tests of the daily course read these.
        out << "made course: " << (result_.made_daily ? "daily" : "code") << " " << result_.made_place << " reward "
            << result_.coins << " paid-day " << prefs.get_int(pb_game::daily::paid_key) << "\n";
        const pb_game::level_record best = pb_game::records::read(prefs, result_.made_place, false);
        if (best.any) out << "records: " << record_text(best) << "\n";
    }
    // This does not depend on scored_: a catalogued level's saved records are printed even when
    // the run ended without a result.
    if (const pb_game::level_entry* level = pb_game::level_at(level_scene_)) {
        const pb_game::level_record plain = pb_game::records::read(prefs, level->build_index, false);
        const pb_game::level_record assisted = pb_game::records::read(prefs, level->build_index, true);
        if (plain.any || assisted.any) {
            out << "records:";
            if (plain.any) out << " " << record_text(plain);
            // The semicolon only separates two records. With both the line reads "records: time
            // ...; assisted: time ...", with the assisted one alone "records: assisted: time ...".
            if (assisted.any) out << (plain.any ? ";" : "") << " assisted: " << record_text(assisted);
            out << "\n";
        }
    }
}

}  // namespace pb_host
