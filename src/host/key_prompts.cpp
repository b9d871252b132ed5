/*
 * Turns key bindings into the words a player reads and puts them into text. key_prompts lists the
 * names for keyboard or pad, and fill_key_prompts swaps a braced binding for the name at its
 * index. The list must therefore keep the order of pb::binding_names.
 */
#include "host/key_prompts.h"

#include <cstring>

#include "engine/shown_text.h"
#include "platform/text.h"

namespace pb_host {

std::string key_label(pb::Key key, const pb_engine::Catalogue* catalogue) {
    switch (key) {
        case pb::Key::space: return pb_engine::shown_text(catalogue, pb::player_text("Boşluk"));
        case pb::Key::left: return "◀";
        case pb::Key::right: return "▶";
        case pb::Key::up: return "▲";
        case pb::Key::down: return "▼";
        case pb::Key::escape: return "Esc";
        case pb::Key::enter: return "Enter";
        default: return std::string(pb::key_name(key));
    }
}

KeyPrompts key_prompts(const pb::SettingsValues& settings, InputDevice device, const pb_engine::Catalogue* catalogue) {
    KeyPrompts p;
    if (device == InputDevice::pad) {
        // As the pad is mapped in the window: the D-pad steers, the left stick moves across, A jumps,
        // B kicks, Start pauses. The buttons by the names printed on them.
        const std::string stick = pb_engine::shown_text(catalogue, pb::player_text("Çubuk"));
        // Set by position, whatever settings.keys holds; a binding past the seventh would get an
        // empty name.
        p.names = {"◀", "▶", "A", "B", "Start", stick + " ▲", stick + " ▼"};
        return p;
    }
    for (std::size_t i = 0; i < pb::binding_count; ++i) p.names[i] = key_label(settings.keys[i], catalogue);
    return p;
}

std::string fill_key_prompts(std::string_view text, const KeyPrompts& prompts) {
    if (text.find('{') == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool replaced = false;
        if (text[i] == '{') {
            for (std::size_t b = 0; b < pb::binding_count && !replaced; ++b) {
                const std::string_view name = pb::binding_names[b];
                // The closing brace must follow at once, so a name that only begins a longer word
                // does not match.
                if (text.compare(i + 1, name.size(), name) == 0 && i + 1 + name.size() < text.size() &&
                    text[i + 1 + name.size()] == '}') {
                    out += prompts.names[b];
                    // For "{jump}" at 0, i becomes 5, the closing brace, and the loop's ++i steps
                    // past it.
                    i += name.size() + 1;
                    replaced = true;
                }
            }
        }
        // An unmatched brace is copied alone, so in "{{jump}" the second one is still filled.
        if (!replaced) out += text[i];
    }
    return out;
}

}  // namespace pb_host
