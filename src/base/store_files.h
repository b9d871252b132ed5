// The files of an SQLite store (the saved game, the services' file): keeping a damaged one aside
// and replacing it so that a kill at any moment loses nothing.
//
// Recovery runs in steps, each complete on disk before the next:
//   1. the damaged file and its log are copied to <file>.damaged-<time>[-wal];
//   2. <file>.recovering names that copy: from here on a restart resumes from the copy;
//   3. the recovered rows are written to <file>.new, which then replaces <file> by rename (the
//      damaged log and shared-memory files go first, so they are never replayed into it);
//   4. <file>.recovering goes.
// A kill before 2 leaves the damaged file in place (the next start begins again); a kill after 2
// leaves the copy and the marker (the next start rebuilds from the copy and says so).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/safe_files.h"

namespace pb_base {

// Builds a complete store at `fresh` (a path that does not exist yet); false with the reason.
using StoreBuilder = std::function<bool(const std::filesystem::path& fresh, std::string* why)>;

// Step 1 and 2. Returns the copy, or nothing with the reason. A copy takes the first name of
// <file>.damaged-<time>[-N] that nothing has; an older copy is never replaced.
[[nodiscard]] std::optional<std::filesystem::path> keep_aside(const std::filesystem::path& file, std::string* why);

// A store, or its -wal, -shm or -journal, that is a symbolic link is never opened through: each link
// is moved aside (see base/safe_files.h) so that the store's own files can take their places.
// `why` gets the first link that could not be moved.
[[nodiscard]] std::vector<MovedLink> move_store_links_aside(const std::filesystem::path& file, std::string* why);

// The copy of a recovery that a kill interrupted, if <file>.recovering names one that exists.
[[nodiscard]] std::optional<std::filesystem::path> interrupted_recovery(const std::filesystem::path& file);

// Step 3 and 4 (also how a new store comes into being, so that no empty file is ever left where a
// store should be). False with the reason; `file` is then as it was. With `keep_marker` step 4 waits
// for finish_recovery, for a store whose rows are copied in after it is opened.
[[nodiscard]] bool replace_store(const std::filesystem::path& file, const StoreBuilder& build, std::string* why,
                                 bool keep_marker = false);
void finish_recovery(const std::filesystem::path& file);

// Creates `file` if missing, mode 0600, and takes group and other access from an existing one; its
// -wal and -shm companions get the same mode.
void prepare_private_file(const std::filesystem::path& file);

void sync_dir(const std::filesystem::path& dir);

// At most `limit` bytes of a regular file (none for anything else).
[[nodiscard]] std::string read_file_bytes(const std::filesystem::path& path, std::size_t limit = std::size_t{64} << 20);

// What is wrong with a store file that SQLite would open without complaint: empty, or shorter than
// its header says while there is no log to complete it. Empty when nothing is.
[[nodiscard]] std::string damage_seen_in_bytes(const std::filesystem::path& file);

}  // namespace pb_base
