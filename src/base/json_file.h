// Reading a JSON document that came from outside: a scene or a prefab file.
//
// The parse never recurses, so a file nested thousands deep costs no stack; nesting beyond
// `max_depth` arrays and objects stops the parse at once with the JSON path where it happened.
// Numbers outside the range of a double, bad syntax, a path that is not a regular file or a file
// larger than `max_bytes` are refused the same way: one line, no exception.
#pragma once

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace pb_base {

struct JsonLimits {
    int max_depth = 64;
    std::size_t max_bytes = std::size_t{16} << 20;
};

// On failure returns nothing and sets `error` to "<json path>: <what>", or for bad syntax
// "not valid JSON: <json path>: line 3, column 7: <what>", without the file's name.
[[nodiscard]] std::optional<nlohmann::json> parse_json(std::string_view text, const JsonLimits& limits,
                                                       std::string* error);
[[nodiscard]] std::optional<nlohmann::json> read_json_file(const std::filesystem::path& file,
                                                           const JsonLimits& limits, std::string* error);

}  // namespace pb_base
