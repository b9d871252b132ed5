// Feeds arbitrary bytes to the two line-based readers, as a script and as a text catalogue. Each
// must answer within the fuzzer's limits with no sanitizer report; a refusal is one line that says
// where; a script it takes writes back to a text it takes again, event for event; a catalogue keeps
// no text over its cap and tells each entry it left out in one line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/catalogue.h"
#include "host/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::string error;
    const auto script = pb_host::Script::parse_text(text, &error);
    if (!script) {
        if (error.rfind("line ", 0) != 0 || error.find('\n') != std::string::npos) std::abort();
    } else {
        const auto again = pb_host::Script::parse_text(script->to_text(), &error);
        if (!again || again->events.size() != script->events.size()) std::abort();
        for (std::size_t i = 0; i < script->events.size(); ++i)
            if (again->events[i].kind != script->events[i].kind || again->events[i].target != script->events[i].target)
                std::abort();
    }

    std::vector<std::string> problems;
    const pb_engine::Catalogue catalogue = pb_engine::Catalogue::parse(text, &problems);
    if (problems.size() > pb_engine::Catalogue::max_problems + 1) std::abort();
    for (const std::string& p : problems)
        if (p.find('\n') != std::string::npos || p.find('\r') != std::string::npos) std::abort();
    std::size_t total = 0;
    for (const auto& [id, str] : catalogue.entries()) {
        if (id.size() > pb_engine::Catalogue::max_text || str.size() > pb_engine::Catalogue::max_text) std::abort();
        total += id.size() + str.size();
    }
    if (total > pb_engine::Catalogue::max_total) std::abort();
    return 0;
}
