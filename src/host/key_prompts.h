// The keys a text names. A scene text says "{jump}" (any of platform/settings.h's binding names in
// braces) where it means the jump key, and the player reads the key that jump is bound to, or the
// pad's button for it when the last input came from a pad.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/catalogue.h"
#include "platform/settings.h"

namespace pb_host {

enum class InputDevice { keyboard, pad };

// What each binding is called on screen, in the player's language.
struct KeyPrompts {
    std::array<std::string, pb::binding_count> names;
};

// A key as a prompt names it: "Space" (through the catalogue), "◀", "Esc", a letter.
[[nodiscard]] std::string key_label(pb::Key key, const pb_engine::Catalogue* catalogue);
[[nodiscard]] KeyPrompts key_prompts(const pb::SettingsValues& settings, InputDevice device,
                                     const pb_engine::Catalogue* catalogue);
// `text` with every "{binding}" replaced; other braces stay.
[[nodiscard]] std::string fill_key_prompts(std::string_view text, const KeyPrompts& prompts);

}  // namespace pb_host
