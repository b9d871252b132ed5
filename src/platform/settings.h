// The player's settings: sound, screen, language and keys. They last in their own file in the data
// directory, apart from the preference store's keys; options given on a command line override them
// for one run without being written. The window applies them; the settings panel changes them.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/input.h"

namespace pb {

// The keys a player can bind. Each has the key the scenes and the game listen to (its game key);
// a key bound to an action arrives as that action's game key.
// move_up and move_down are the two ends of the cross-course axis "Vertical".
enum class Binding : std::size_t { steer_left, steer_right, jump, shoot, pause, move_up, move_down, count };
inline constexpr std::size_t binding_count = static_cast<std::size_t>(Binding::count);
inline constexpr std::array<Key, binding_count> game_keys{Key::left,   Key::right, Key::space, Key::k,
                                                          Key::escape, Key::up,    Key::down};
// The names in the settings file, and the prompts' names in texts ("{jump}").
inline constexpr std::array<const char*, binding_count> binding_names{"steer_left", "steer_right", "jump",     "shoot",
                                                                      "pause",      "move_up",     "move_down"};

struct SettingsValues {
    int master_volume = 80;   // percent
    bool music = true;
    int effects_volume = 100;  // percent
    bool fullscreen = false;
    std::string language;      // empty: from the locale
    std::array<Key, binding_count> keys = game_keys;
    // A see-through runner replays the best run of the level beside the player.
    bool ghost = true;
    // The game at 80% speed and hits at half cost; runs with it keep records of their own.
    bool assist = false;

    bool operator==(const SettingsValues&) const = default;
};

struct Language {
    std::string code;  // "en", "tr": the catalogue file's name
    std::string name;  // in the language itself
};

class Settings {
public:
    virtual ~Settings() = default;

    // What is in effect: the saved values with this run's overrides on top.
    [[nodiscard]] virtual const SettingsValues& values() const = 0;
    // Takes the changed fields as the player's choice: written at once, and each replaces its
    // override for the rest of the run.
    virtual void change(const SettingsValues& values) = 0;
    virtual void restore_defaults() = 0;
    // Grows by one with every change of values(), so a reader can tell it must apply them again.
    [[nodiscard]] virtual unsigned generation() const = 0;

    // The next key the player presses binds `action` (the window hands it over).
    virtual void capture_key(Binding action) = 0;
    [[nodiscard]] virtual std::optional<Binding> capturing() const = 0;
    virtual void bind_captured(Key key) = 0;

    // The languages there are catalogues for, and the one in effect.
    [[nodiscard]] virtual const std::vector<Language>& languages() const = 0;
    [[nodiscard]] virtual std::string language() const = 0;
};

}  // namespace pb
