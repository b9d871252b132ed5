/*
 * Works out paths from the environment and the file system; it creates no folder and opens only
 * the user-dirs file, for reading. An empty path or an empty optional means the place is not
 * known, and callers must test for it. state_dir feeds both log_file overloads, pictures_dir feeds
 * screenshot_dir, and files_help prints what log_file finds.
 */
#include "host/desktop_paths.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>

namespace pb_host {

namespace fs = std::filesystem;

namespace {

// Absolute values only: the XDG base-directory rules say relative ones are to be ignored.
std::optional<fs::path> absolute_env(const Env& env, const char* name) {
    const char* v = env(name);
    // An empty value is refused too, since its first character is the terminator and not a slash.
    if (v == nullptr || v[0] != '/') return std::nullopt;
    return fs::path(v);
}

bool is_dir(const fs::path& p) {
    // With the error code, a missing or unreadable path counts as no directory instead of
    // throwing.
    std::error_code ec;
    return fs::is_directory(p, ec);
}

bool same_dir(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    // Compares the folders themselves and not their spelling, so a symbolic link to the home
    // folder matches it. An error counts as different.
    return fs::equivalent(a, b, ec);
}

// The value of one `XDG_PICTURES_DIR="$HOME/Pictures"` line, with $HOME put in.
std::optional<fs::path> user_dirs_value(const fs::path& file, std::string_view key, const fs::path& home) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // The key must start the line and be followed at once by the equals sign, so comments,
        // indented lines and longer keys are passed over. The first line that matches decides: if
        // its value is malformed, the search ends there.
        if (line.rfind(key, 0) != 0 || line.size() <= key.size() || line[key.size()] != '=') continue;
        std::string value = line.substr(key.size() + 1);
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
        value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0) {
            if (home.empty()) return std::nullopt;
            // Five is the length of "$HOME". With home /home/x, "$HOME/Pictures" leaves
            // "/Pictures" and gives /home/x/Pictures.
            const std::string rest = value.substr(5);
            if (!rest.empty() && rest.front() != '/') return std::nullopt;  // "$HOMEX" is no home
            return fs::path(home.string() + rest);
        }
        if (value.empty() || value.front() != '/') return std::nullopt;
        return fs::path(value);
    }
    return std::nullopt;
}

}  // namespace

Env process_env() {
    return [](const char* name) -> const char* { return std::getenv(name); };
}

fs::path executable_path() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path{} : p;
}

std::optional<fs::path> find_assets(const fs::path& exe_dir, const Env& env) {
    // A variable set to an empty string counts as unset and falls through to the search.
    if (const char* v = env(assets_env); v && *v) return fs::path(v);
    // With an empty folder the candidates below would be relative to the working directory.
    if (exe_dir.empty()) return std::nullopt;
    for (const fs::path& candidate :
         {exe_dir / ".." / "share" / "pitchburst" / "assets", exe_dir / "assets", exe_dir / ".." / "assets"}) {
        // The scenes folder is what marks a candidate as the assets. The result has its dots
        // folded: /opt/bin/../share becomes /opt/share.
        if (is_dir(candidate / "scenes")) return candidate.lexically_normal();
    }
    return std::nullopt;
}

fs::path state_dir(const Env& env) {
    if (auto xdg = absolute_env(env, "XDG_STATE_HOME")) return *xdg / "pitchburst";
    if (auto home = absolute_env(env, "HOME")) return *home / ".local" / "state" / "pitchburst";
    return {};
}

fs::path log_file(const Env& env) {
    const fs::path dir = state_dir(env);
    return dir.empty() ? fs::path{} : dir / "pitchburst.log";
}

fs::path log_file(const Env& env, const fs::path& data_dir, bool replay) {
    const fs::path dir = state_dir(env);
    if (dir.empty()) return {};
    // Brings different spellings of a folder to one form, so that "saves" and "./saves/" share a
    // log. The folder need not exist yet. A trailing slash leaves an empty last component, which
    // is cut off, except at the root.
    auto resolved = [](const fs::path& p) {
        std::error_code ec;
        fs::path q = fs::weakly_canonical(fs::absolute(p, ec), ec).lexically_normal();
        if (!q.has_filename() && q != q.root_path()) q = q.parent_path();
        return q;
    };
    const fs::path whole = resolved(data_dir);
    fs::path usual;
    if (auto xdg = absolute_env(env, "XDG_DATA_HOME")) usual = *xdg / "pitchburst";
    else if (auto home = absolute_env(env, "HOME")) usual = *home / ".local" / "share" / "pitchburst";
    // With neither variable usable there is no default to match, so a resolved data directory gets
    // the longer name.
    const fs::path fallback = usual.empty() ? fs::path{} : resolved(usual);
    std::string stem = "pitchburst";
    if (whole != fallback) {
        std::string name;
        // Keeps at most 40 bytes and replaces those unfit for a plain file name: "my saves"
        // becomes "my-saves". The cast is needed because isalnum is undefined for negative values.
        for (const char c : whole.filename().string())
            if (name.size() < 40) name += std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' ? c : '-';
        // FNV-1a: stable from run to run, which std::hash need not be.
        std::uint64_t h = 1469598103934665603ULL;
        // Hashes the whole path, as /a/saves and /b/saves have the same last component.
        for (const unsigned char c : whole.string()) h = (h ^ c) * 1099511628211ULL;
        // Eight hexadecimal digits and the terminator; the upper half of the hash is folded into
        // the lower to fit.
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(h ^ (h >> 32)));
        // The root folder has no last component, so "root" stands in for it.
        stem.append("-").append(name.empty() ? std::string_view("root") : std::string_view(name)).append("-").append(hex);
    }
    stem.append(replay ? "-replay.log" : ".log");
    return dir / stem;
}

std::optional<fs::path> pictures_dir(const Env& env) {
    const fs::path home = absolute_env(env, "HOME").value_or(fs::path{});
    std::optional<fs::path> dir = absolute_env(env, "XDG_PICTURES_DIR");
    // The environment variable wins; the file is read only when that gives no absolute path.
    if (!dir) {
        std::optional<fs::path> config = absolute_env(env, "XDG_CONFIG_HOME");
        if (!config && !home.empty()) config = home / ".config";
        if (config) dir = user_dirs_value(*config / "user-dirs.dirs", "XDG_PICTURES_DIR", home);
    }
    if (!dir || !is_dir(*dir)) return std::nullopt;
    if (!home.empty() && same_dir(*dir, home)) return std::nullopt;
    return dir;
}

fs::path screenshot_dir(const Env& env, const fs::path& data_dir) { return pictures_dir(env).value_or(data_dir); }

std::string files_help(const Env& env, bool window) {
    std::string out = "Files and environment:\n";
    if (window) {
        // This overload knows no data directory, so it shows the default log; the variable's name
        // is printed when no state folder is known.
        const fs::path log = log_file(env);
        out += "  log file: " + (log.empty() ? std::string("$XDG_STATE_HOME/pitchburst/pitchburst.log") : log.string()) +
               "\n    the game's log of this run on the default data directory (the run before is kept as\n"
               "    pitchburst.log.1); on another --data-dir DIR, pitchburst-NAME-HASH.log beside it, NAME\n"
               "    the folder's name; --verbose adds the services' detail lines\n"
               "  screenshots (F12): the XDG pictures folder when there is one, else the data directory\n"
               "  settings: settings.json in the data directory (the Settings panel changes it;\n"
               "    --fullscreen, --windowed, --volume and --language override it for one run)\n"
               "  LC_ALL, LC_MESSAGES, LANG: a Turkish locale shows the game in Turkish, until a\n"
               "    language is chosen in the settings; else English\n"
               "  LP_NUM_THREADS=N: raster threads of Mesa's software renderer (default: one per CPU\n"
               "    the game may use, at most 3)\n";
    }
    out += std::string("  ") + assets_env +
           "=DIR: use the assets in DIR (default: share/pitchburst/assets beside the program's\n"
           "    own folder when installed, the build tree's assets link when built)\n";
    return out;
}

}  // namespace pb_host
