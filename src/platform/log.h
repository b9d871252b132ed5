// The debug log. One call writes exactly one line: a newline or any other control character inside
// the text is escaped (\n, \r, \t, \xNN), so no logged text can forge a second line.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace pb {

void debug_log(std::string_view text);
// A line of detail, written only while details are on (the window turns them off unless it is
// started with --verbose); the game's own lines use debug_log.
void debug_detail(std::string_view text);

// Escapes the text the way the log writes it.
[[nodiscard]] std::string escape_log_line(std::string_view text);

// Where lines go. The default sink writes to stdout. A sink receives the escaped line without '\n'.
using LogSink = std::function<void(const std::string& line)>;
void set_log_sink(LogSink sink);
void reset_log_sink();

}  // namespace pb
