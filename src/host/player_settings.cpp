/*
 * Loads the text catalogues and the player's settings into a Game and answers questions about its
 * language. attach_settings must run first, with the engine already built, since current_catalogue
 * reads the settings it creates.
 */
#include "host/player_settings.h"
#include "base/escape.h"
#include "platform/log.h"

namespace pb_host {

void attach_settings(Game& game, const std::optional<std::filesystem::path>& data_dir, const Env& env) {
    std::vector<std::string> errors;
    game.catalogues = pb_engine::Catalogues::load_dir(assets_dir() / "lang", &errors);
    // A catalogue that fails to load is only logged; the others remain usable.
    for (const std::string& e : errors) pb::debug_log("Catalogue " + e);
    std::string notice;
    game.settings = std::make_unique<pb_engine::SettingsFile>(
        data_dir ? pb_engine::SettingsFile::open(*data_dir, &notice) : pb_engine::SettingsFile());
    game.settings->set_languages(game.catalogues.languages());
    game.settings->set_locale_language(pb_engine::locale_language(env, game.catalogues.codes()));
    pb_engine::Engine* engine = game.engine.get();
    game.settings->set_error_handler([engine](const std::string& why) { engine->post_logged_notice(why); });
    engine->set_settings(*game.settings);
    // Posted last, once the settings are in place.
    if (!notice.empty()) engine->post_logged_notice(notice);
}

// With codes aa and bb, asking for zz gives "no such language; the languages are aa, bb"; a
// catalogue that was found but refused gives its own reason instead.
std::string check_language(const Game& game, const std::string& code) {
    if (game.catalogues.find(code)) return {};
    std::string list;
    for (const std::string& c : game.catalogues.codes()) list += (list.empty() ? "" : ", ") + c;
    const std::string why = game.catalogues.why_missing(code);
    return "--language " + pb_base::escape_line(code) + ": " + (why.empty() ? "no such language" : "its catalogue " + why) +
           "; the languages are " + (list.empty() ? "none" : list);
}

// Looked up on each call, so a changed language shows at the next one.
const pb_engine::Catalogue* current_catalogue(const Game& game) {
    return game.catalogues.find(game.settings->language());
}

}  // namespace pb_host
