/*
 * Passes each pb logging call straight on to pb_base and keeps no state of its own; the sink is
 * moved along, not copied.
 */
#include "platform/log.h"

#include <utility>

#include "base/log.h"

namespace pb {

void debug_log(std::string_view text) { pb_base::log_line(text); }

void debug_detail(std::string_view text) { pb_base::log_detail(text); }

std::string escape_log_line(std::string_view text) { return pb_base::escape_line(text); }

void set_log_sink(LogSink sink) { pb_base::set_log_sink(std::move(sink)); }

void reset_log_sink() { pb_base::reset_log_sink(); }

}  // namespace pb
