#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

#include "base/log.h"

#include "base/escape.h"

namespace pb_base {

namespace {

void write_to_stdout(const std::string& line) {
    std::string out;
    out.reserve(line.size() + 1);
    out += line;
    out += '\n';
    // One fwrite: stdio locks the stream per call, so lines from two threads never mix.
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

struct SinkSlot {
    std::mutex mutex;
    std::shared_ptr<const LogSink> sink;  // null: the default sink
};

SinkSlot& sink_slot() {
    static SinkSlot slot;
    return slot;
}

std::atomic<bool> details_on{true};

}  // namespace

void log_line(std::string_view text) {
    const std::string line = escape_line(text);
    std::shared_ptr<const LogSink> sink;
    {
        SinkSlot& slot = sink_slot();
        const std::lock_guard lock(slot.mutex);
        sink = slot.sink;
    }
    // Called outside the lock, so a sink may log or replace the sink itself.
    try {
        if (sink == nullptr) {
            write_to_stdout(line);
        } else if (*sink) {
            (*sink)(line);
        }
    } catch (...) {
        // Logging happens in destructors and error paths; it must never throw.
    }
}

void log_detail(std::string_view text) {
    if (details_on.load(std::memory_order_relaxed)) log_line(text);
}

void set_log_details(bool on) { details_on.store(on, std::memory_order_relaxed); }

bool log_details() { return details_on.load(std::memory_order_relaxed); }

// An empty function silences the log.
void set_log_sink(LogSink sink) {
    auto shared = std::make_shared<const LogSink>(std::move(sink));
    SinkSlot& slot = sink_slot();
    const std::lock_guard lock(slot.mutex);
    slot.sink = std::move(shared);
}

void reset_log_sink() {
    SinkSlot& slot = sink_slot();
    const std::lock_guard lock(slot.mutex);
    slot.sink.reset();
}

}  // namespace pb_base
