/*
 * Looks a text up by its template and fills the values in afterwards, so one catalogue entry
 * serves differing values.
 */
#include "engine/shown_text.h"

#include "platform/text.h"

namespace pb_engine {

std::string shown_text(const Catalogue* catalogue, std::string_view text) {
    const pb::TextParts parts = pb::split_player_text(text);
    // With no values, the whole text is the lookup key.
    if (parts.values.empty()) return catalogue ? catalogue->translate(std::string(text)) : std::string(text);
    const std::string msgid(parts.msgid);
    return pb::fill_text_values(catalogue ? catalogue->translate(msgid) : msgid, parts.values);
}

}  // namespace pb_engine
