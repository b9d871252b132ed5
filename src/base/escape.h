// The one rule by which text from outside is made safe for a line of output: the log, the command
// line's refusals, the loader's errors and the runner's summaries all use it. Controls become
// \n, \r, \t or \xNN; every other byte, UTF-8 included, stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace pb_base {

// For a whole line: a backslash stays, so a path or a message reads as typed.
[[nodiscard]] std::string escape_line(std::string_view text);

// For a value inside a line: in double quotes, with '"' and '\\' escaped too, so where the value
// ends is never in doubt.
[[nodiscard]] std::string quoted(std::string_view text);

}  // namespace pb_base
