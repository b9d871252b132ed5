// Where the game finds its files and where it puts the player's: the assets beside the programs,
// the XDG state folder for the log, the XDG pictures folder for screenshots. The lookups take the
// environment as a function so that tests can hand them one.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace pb_host {

// Reads one environment variable; null when unset.
using Env = std::function<const char*(const char*)>;
[[nodiscard]] Env process_env();

// The running program's own file (/proc/self/exe); empty when it cannot be read.
[[nodiscard]] std::filesystem::path executable_path();

inline constexpr const char* assets_env = "PITCHBURST_ASSETS";

// The assets folder for a program in `exe_dir`: $PITCHBURST_ASSETS when set (taken as given, so a
// wrong override fails loudly rather than falling back), else the first that holds a `scenes`
// folder of: ../share/pitchburst/assets (installed), ./assets and ../assets (the build tree, whose
// test and benchmark programs sit one folder down). Empty when none does.
[[nodiscard]] std::optional<std::filesystem::path> find_assets(const std::filesystem::path& exe_dir, const Env& env);

// $XDG_STATE_HOME/pitchburst, else ~/.local/state/pitchburst; empty when neither is known.
[[nodiscard]] std::filesystem::path state_dir(const Env& env);
[[nodiscard]] std::filesystem::path log_file(const Env& env);  // state_dir/pitchburst.log
// The log of a game on `data_dir`: pitchburst.log for the default data directory, else
// pitchburst-NAME-HASH.log (NAME its last component, HASH of its whole absolute path), so that a
// copy started on another data directory never rotates this one's log. A replay, which takes no
// hold of the data directory, writes its own: the same name ending in -replay.log.
[[nodiscard]] std::filesystem::path log_file(const Env& env, const std::filesystem::path& data_dir, bool replay);

// The player's pictures folder when it exists: $XDG_PICTURES_DIR, else the XDG_PICTURES_DIR line of
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config when unset). Empty when there is none, or when it is
// the home folder itself (which the user-dirs rules read as "no such folder").
[[nodiscard]] std::optional<std::filesystem::path> pictures_dir(const Env& env);

// Where F12 saves: the pictures folder when there is one, else the data directory.
[[nodiscard]] std::filesystem::path screenshot_dir(const Env& env, const std::filesystem::path& data_dir);

// The lines --help prints about these places; the log and the screenshots are the window's.
[[nodiscard]] std::string files_help(const Env& env, bool window);

}  // namespace pb_host
