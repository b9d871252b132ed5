// The debug log. One call writes exactly one line: a newline or any other control character inside
// the text is escaped (\n, \r, \t, \xNN), so no logged text can forge a second line. The game
// reaches the same log through platform/log.h.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/escape.h"

namespace pb_base {

void log_line(std::string_view text);

// A line of detail (what a service is doing, a runner's own steps): written like any other while
// details are on, which they are unless a program turns them off. The game's own lines, warnings
// and errors use log_line and are always written.
void log_detail(std::string_view text);
void set_log_details(bool on);
[[nodiscard]] bool log_details();

// Where lines go. The default sink writes to stdout. A sink receives the escaped line without '\n'.
using LogSink = std::function<void(const std::string& line)>;
void set_log_sink(LogSink sink);
void reset_log_sink();

}  // namespace pb_base
