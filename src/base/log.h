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

// Where lines go. The default sink writes to stdout. A sink receives the escaped line without '\n'.
using LogSink = std::function<void(const std::string& line)>;
void set_log_sink(LogSink sink);
void reset_log_sink();

}  // namespace pb_base
