// services.sqlite as the saved game treats prefs.sqlite: mode 0600, a damaged file kept aside with
// one line for the player, what can be read copied into a fresh file, and a kill at any moment of
// that recovered from on the next start (see base/store_files.h).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace pb_services {

struct ServicesFile {
    std::filesystem::path file;
    std::optional<std::filesystem::path> copy;  // the kept copy to take rows from once tables exist
    std::string notice;                         // for the player; empty when all is well
};

// Before the services open the file: checks it, and replaces a damaged one with an empty file.
[[nodiscard]] ServicesFile check_services_file(const std::filesystem::path& file);

// After the services made their tables: copies the rows of the kept copy in and completes the
// notice with what came back; marks the file as complete.
void finish_services_file(ServicesFile& check);

}  // namespace pb_services
