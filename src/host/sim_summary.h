// The runner's account of where a run ended: one line per object with its active flag (panels,
// ticks, labels and the countdown included), its position, a camera's state and a button's
// interactable state and label, so a run can be judged from its output alone.
#pragma once

#include <optional>
#include <ostream>

#include "engine/catalogue.h"
#include "engine/engine.h"
#include "game/goal/results_panel.h"

namespace pb_host {

// Lines of the form:
//   object NAME active=0|1 position=(X, Y, Z)[ camera=on|off][ interactable=0|1][ label="TEXT"]
// Labels are shown through `catalogue` when there is one, else as the scene has them; the keys they
// name are the bound keys.
void print_objects(pb_engine::Engine& engine, std::ostream& out, const pb_engine::Catalogue* catalogue = nullptr);

// What the panels around a run told the player, watched after every frame so that a level whose
// completion opens its ceremony still has its say. One line each where there is something to tell:
//   results: scene N "NAME" time S s health H coins C stars K[ assisted][ new best: time stars health]
//   stars: two within S s, three within S s with health H
//   failure: "REASON"[ "COINS LINE"]
//   records: time S s stars K health H[; assisted: time S s stars K health H]
// Names and lines through `catalogue` as for the labels.
class RunPanels {
public:
    void after_frame(const pb_engine::Engine& engine);
    void print(const pb::PrefStore& prefs, std::ostream& out, const pb_engine::Catalogue* catalogue = nullptr) const;

private:
    int level_scene_ = -1;  // the last level scene seen
    std::string name_;       // the level's name as its results panel gives it
    bool scored_ = false;
    sonuc_paneli::result result_;
    float two_stars_ = 0, three_stars_ = 0, three_stars_health_ = 0;
    bool has_panel_ = false;
    std::optional<std::string> reason_, coins_line_;
};

}  // namespace pb_host
