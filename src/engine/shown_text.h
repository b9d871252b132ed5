// What the player reads for a text of a scene or of the code: its catalogue's translation (the
// text itself without one), a template's values filled in (platform/text.h).
#pragma once

#include <string>
#include <string_view>

#include "engine/catalogue.h"

namespace pb_engine {

[[nodiscard]] std::string shown_text(const Catalogue* catalogue, std::string_view text);

}  // namespace pb_engine
