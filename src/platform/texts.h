// Texts that come from code. A scene's texts are its msgids; a text that code shows the player is
// marked with shown_text("...") where it is written, and scripts/update_translations.py collects
// every marked text under src/ into the catalogues beside those of the scenes.
#pragma once

namespace pb {

[[nodiscard]] constexpr const char* shown_text(const char* msgid) { return msgid; }

}  // namespace pb
