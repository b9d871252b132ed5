// The runner's account of where a run ended: one line per object with its active flag (panels,
// ticks, labels and the countdown included), its position, a camera's state and a button's
// interactable state and label, so a run can be judged from its output alone.
#pragma once

#include <ostream>

#include "engine/catalogue.h"
#include "engine/engine.h"

namespace pb_host {

// Lines of the form:
//   object NAME active=0|1 position=(X, Y, Z)[ camera=on|off][ interactable=0|1][ label="TEXT"]
// Labels are shown through `catalogue` when there is one, else as the scene has them; the keys they
// name are the bound keys.
void print_objects(pb_engine::Engine& engine, std::ostream& out, const pb_engine::Catalogue* catalogue = nullptr);

}  // namespace pb_host
