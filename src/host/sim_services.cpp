/*
 * Plays the part of the player and the outside world for the local services during a simulated
 * run. The options say how each kind of advert ends, what the local clock shows, and which push
 * token and messages arrive. prepare() sets this up and must come before the run, as it reads the
 * token and notes the reminders already there. waiting() lets a watched advert run its length,
 * pump() moves the services on and closes adverts not to be watched, and print() reports what
 * happened. They share waited_, the advert time added to the engine's real time.
 */
#include "host/sim_services.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>

#include "base/escape.h"
#include "base/numbers.h"
#include "engine/engine.h"
#include "platform/log.h"
#include "services/local_services.h"

namespace pb_host {

namespace {

std::string seconds_text(double t) { return pb_base::format_fixed(t, 3); }

using pb_services::AdKind;

constexpr AdKind kinds[] = {AdKind::banner, AdKind::interstitial, AdKind::rewarded};
constexpr std::size_t max_token_bytes = 4096;

// An unknown word gives nullopt, which lets set_adverts refuse it with its own message.
std::optional<AdOutcome> outcome_named(const std::string& name) {
    if (name == "watch") return AdOutcome::watch;
    if (name == "skip") return AdOutcome::skip;
    if (name == "fail") return AdOutcome::fail;
    return std::nullopt;
}

// Compares with the names the services themselves use, so the words accepted in an option are the
// ones print() shows.
std::optional<AdKind> kind_named(const std::string& name) {
    for (AdKind k : kinds)
        if (name == pb_services::ad_kind_name(k)) return k;
    return std::nullopt;
}

// Fifteen digits keep large scores whole: 1234567 prints as such, where plain %g would give
// 1.23457e+06.
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

}  // namespace

bool SimServiceOptions::set_adverts(const std::string& text, std::string* error) {
    // Without a "=" the outcome goes to all kinds; with one it goes to a single kind. Later calls
    // build on earlier ones, so "skip" followed by "rewarded=watch" leaves just rewarded adverts
    // watched. Both parts are checked before a change, so a refused text leaves the options as
    // they were.
    const auto eq = text.find('=');
    const std::string kind_text = eq == std::string::npos ? "" : text.substr(0, eq);
    const std::string outcome_text = eq == std::string::npos ? text : text.substr(eq + 1);
    const auto outcome = outcome_named(outcome_text);
    if (!outcome) {
        if (error) *error = "watch, skip or fail, or KIND=OUTCOME with KIND banner, interstitial or rewarded";
        return false;
    }
    if (eq == std::string::npos) {
        adverts.fill(*outcome);
        return true;
    }
    const auto kind = kind_named(kind_text);
    if (!kind) {
        if (error) *error = "an advert kind of banner, interstitial or rewarded before the \"=\"";
        return false;
    }
    adverts[static_cast<std::size_t>(*kind)] = *outcome;
    return true;
}

bool SimServiceOptions::set_local_time(const std::string& text, std::string* error) {
    pb::LocalDateTime t;
    t.second = 0;
    // Both forms must take up the whole text: %n counts what was read.
    int used = -1;
    // %n is not counted in the result of sscanf, hence 6 for six numbers. For "2024-05-01
    // 10:30:15x" it sets used to 19 while the text has 20 characters, so the text is refused.
    bool shape = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                             &t.second, &used) == 6 &&
                 used == static_cast<int>(text.size());
    if (!shape) {
        // The first attempt may have stored seconds or a length before it failed, so both are
        // reset for the shorter form.
        t.second = 0;
        used = -1;
        shape = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d%n", &t.year, &t.month, &t.day, &t.hour, &t.minute, &used) == 5 &&
                used == static_cast<int>(text.size());
    }
    // Checked apart from the shape, since %2d also reads a month of 13 or an hour of 99.
    const bool ranges = t.year >= 1 && t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 && t.hour >= 0 &&
                        t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 59;
    // plus_minutes(0) brings a day beyond its month (Feb 30) into range; such a reading is refused.
    if (!shape || !ranges || !(t.plus_minutes(0) == t)) {
        if (error) *error = "a local time \"YYYY-MM-DD HH:MM\" or \"YYYY-MM-DD HH:MM:SS\"";
        return false;
    }
    local_time = t;
    return true;
}

std::optional<std::string> read_push_token(const std::filesystem::path& file, std::string* error) {
    // Puts the option and the file in front of each reason, and returns nothing so that a check
    // can end in one statement.
    auto fail = [&](const std::string& why) -> std::optional<std::string> {
        if (error) *error = "--push-token " + file.string() + ": " + why;
        return std::nullopt;
    };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return fail("not a readable file");
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("not a readable file");
    std::string token;
    token.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Measured before the line ends are trimmed, so trailing newlines count towards the cap.
    if (token.size() > max_token_bytes) return fail("longer than a registration token can be");
    while (!token.empty() && (token.back() == '\n' || token.back() == '\r')) token.pop_back();
    // Comes after the trimming, so a file of nothing but newlines counts as empty. A line break
    // still left below must stand between two pieces of text.
    if (token.empty()) return fail("holds no token");
    if (token.find_first_of("\n\r") != std::string::npos) return fail("holds more than one line");
    return token;
}

// Adds whole seconds and drops the fraction; a negative run time counts as 0. From 23:59:50 with
// 75.9 seconds, 50 + 75 makes 125, which is two minutes and 5 seconds, so the result is 00:01:05
// on the next day. The seconds are handled here, and plus_minutes carries the rest into hours and
// days.
pb::LocalDateTime local_time_after(const pb::LocalDateTime& start, double run_seconds) {
    const auto whole = static_cast<long long>(std::floor(std::max(0.0, run_seconds)));
    const long long total = start.second + whole;
    pb::LocalDateTime t = start;
    t.second = 0;
    t = t.plus_minutes(static_cast<int>(total / 60));
    t.second = static_cast<int>(total % 60);
    return t;
}

SimServices::SimServices(Game& game, SimServiceOptions options) : game_(game), options_(std::move(options)) {}

// Fails just for a push token file that cannot be used, and does so before the game is touched.
bool SimServices::prepare(std::string* error) {
    if (options_.push_token_file) {
        token_ = read_push_token(*options_.push_token_file, error);
        if (!token_) return false;
    }
    for (AdKind k : kinds)
        if (options_.adverts[static_cast<std::size_t>(k)] == AdOutcome::fail) game_.services->ads().set_no_fill(k, true);
    // The clock function keeps `this` and reads waited_ at each call, so this object must stay in
    // place for as long as the engine may ask for the time.
    if (options_.local_time) {
        // Time spent watching adverts passes on the clock too.
        game_.engine->set_clock([this, start = *options_.local_time] {
            return local_time_after(start, game_.engine->real_time() + waited_);
        });
    }
    // Remembers which reminders were there before the run, so that print() can leave them out.
    for (const auto& row : game_.services->notifications().scheduled()) reminders_before_.insert(row.id);
    return true;
}

// Returns true while a full-screen advert that is to be watched still holds the screen, and false
// when there is none, when its kind is not watched, or when it has just been closed. Each call
// adds dt to the time watched.
bool SimServices::waiting(double dt) {
    pb_services::LocalAdService& ads = game_.services->ads();
    const auto up = ads.fullscreen();
    if (!up || options_.adverts[static_cast<std::size_t>(up->kind)] != AdOutcome::watch) return false;
    waited_ += dt;
    game_.services->pump(game_.engine->real_time() + waited_);
    // A rewarded advert is watched for its full length even if it could be closed sooner: closable
    // after 5 seconds with a length of 30, it stays for 30.
    const double needed = up->kind == AdKind::rewarded ? std::max(ads.closable_after(), ads.rewarded_length())
                                                       : ads.closable_after();
    // Asked again because the pump above may have changed what is on screen. If the advert has
    // gone, this call still returns true and the next one returns false.
    const auto now_up = ads.fullscreen();
    // The small tolerance covers sums of dt that fall just short, as ten times 0.1 does of 1. If
    // the service refuses to close the advert, the next call tries again.
    if (now_up && now_up->seconds_up + 1e-9 >= needed && ads.close_fullscreen()) {
        pb::debug_detail(std::string("sim: watched a full-screen ") + pb_services::ad_kind_name(up->kind) +
                      " advert to the end");
        return false;
    }
    return true;
}

void SimServices::pump() {
    // The services move on first, so an advert that comes up in this very step is seen below. One
    // to be watched is left for waiting().
    game_.services->pump(game_.engine->real_time() + waited_);
    pb_services::LocalAdService& ads = game_.services->ads();
    const auto up = ads.fullscreen();
    if (up && options_.adverts[static_cast<std::size_t>(up->kind)] != AdOutcome::watch) {
        // Nobody is there to close a full-screen advert: close it at once, as a player who skips it.
        ads.close_fullscreen(true);
        pb::debug_detail("sim: closed a full-screen advert");
    }
}

void SimServices::after_frame() {
    // Push delivery happens once, after the first frame. The flag is set before the deliveries, so
    // a nested call cannot repeat them.
    if (pushed_) return;
    pushed_ = true;
    if (token_) game_.services->push().deliver_token(std::move(*token_));
    // Moving the text out leaves the optional still set, so it is cleared explicitly.
    token_.reset();
    for (const std::string& from : options_.push_messages) game_.services->push().deliver_message(from, "");
}

// Changes nothing and writes one line per record, grouped by kind. Free text goes through
// quoted(), so a unit or message with spaces stays one field.
void SimServices::print(std::ostream& out) const {
    const pb_services::LocalServices& s = *game_.services;
    const pb_services::LocalGamesService& games = s.games();
    using Screen = pb_services::LocalGamesService::Screen;
    const Screen screen = games.screen_up();
    out << "games: activations=" << games.activate_calls() << " sign_in_requests=" << games.sign_in_requests()
        << " signed_in=" << (games.is_signed_in() ? 1 : 0) << " screen="
        << (screen == Screen::leaderboards ? "leaderboards" : screen == Screen::achievements ? "achievements" : "none")
        << "\n";
    for (const auto& load : s.ads().loads()) {
        std::string extras;
        // Joins the extras into one field, as "a=1,b=2"; an advert request without extras shows an
        // empty quoted text.
        for (const auto& [key, value] : load.extras) extras += (extras.empty() ? "" : ",") + key + "=" + value;
        out << "advert request " << pb_services::ad_kind_name(load.kind) << " unit=" << pb_base::quoted(load.unit)
            << " extras=" << pb_base::quoted(extras) << "\n";
    }
    for (const auto& banner : s.ads().visible_banners())
        out << "advert on screen banner position=" << (banner.position == pb::BannerPosition::top_left ? "top_left" : "bottom")
            << " unit=" << pb_base::quoted(banner.unit) << "\n";
    for (const auto& shown : s.ads().shown())
        out << "advert shown " << pb_services::ad_kind_name(shown.kind) << " unit=" << pb_base::quoted(shown.unit)
            << " at=" << seconds_text(shown.shown_at) << "\n";
    for (const auto& declined : s.ads().declined())
        out << "advert declined interstitial unit=" << pb_base::quoted(declined.unit) << " at=" << seconds_text(declined.asked_at)
            << " since_last_close=" << seconds_text(declined.since_last_close) << "\n";
    for (const auto& failure : s.ads().failures())
        out << "advert failed " << pb_services::ad_kind_name(failure.kind) << " unit=" << pb_base::quoted(failure.unit)
            << " reason=" << pb_base::quoted(failure.message) << "\n";
    for (const auto& r : games.reports())
        out << "report " << (r.kind == pb_services::ReportKind::score ? "score" : "progress") << " " << pb_base::quoted(r.id)
            << " value=" << number(r.value) << " accepted=" << (r.accepted ? 1 : 0) << "\n";
    // A game may run without a journal, and then no saved-value writes are listed.
    if (game_.journal)
        for (const auto& w : game_.journal->writes()) out << "pref_write " << w.key << "=" << w.value << "\n";
    // Compared by id, so a reminder that was there before the run is left out even if its other
    // details have changed.
    for (const auto& row : s.notifications().scheduled())
        if (!reminders_before_.count(row.id)) out << "reminder " << pb_services::reminder_line(row) << "\n";
}

}  // namespace pb_host
