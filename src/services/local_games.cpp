/*
 * Runs sign-in, score and progress reports and the two overlay screens locally, storing results in
 * SQLite. The game calls a thin client that forwards to the service; the service writes a report
 * to the database at once, but hands its result to the event queue, so callbacks and the outcome
 * of a sign-in arrive only when pump() runs. Scores and progress are accepted only while signed
 * in, so a sign-in must have completed through the pump first. The read methods query the database
 * afresh and merge in the registered names, which live in memory and must be registered again by
 * each new service object.
 */
#include "services/local_games.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "base/log.h"

namespace pb_services {

namespace {

// The whole script runs at every start, so each statement has to be harmless when repeated. The
// final insert touches only leaderboards with no entries: a best of 900 without entries gains one
// entry of 900, and the next start skips that board. AUTOINCREMENT never reuses an id, so a lower
// id always means an earlier report, which the tie-breaking relies on.
constexpr const char* schema = R"sql(
CREATE TABLE IF NOT EXISTS games_scores (
    leaderboard TEXT PRIMARY KEY,
    best INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS games_achievements (
    achievement TEXT PRIMARY KEY,
    progress REAL NOT NULL
);
CREATE TABLE IF NOT EXISTS games_score_entries (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    leaderboard TEXT NOT NULL,
    score INTEGER NOT NULL
);
-- A file from before every score was kept still lists its best.
INSERT INTO games_score_entries (leaderboard, score)
    SELECT leaderboard, best FROM games_scores
    WHERE leaderboard NOT IN (SELECT leaderboard FROM games_score_entries);
)sql";

// In percent, inclusive: 100 counts as completed, 99.9 does not.
constexpr double completed_at = 100.0;

}  // namespace

void LocalGamesClient::sign_in(pb::ResultCallback done) { service_.request_sign_in(std::move(done)); }
bool LocalGamesClient::is_signed_in() const { return service_.is_signed_in(); }
void LocalGamesClient::report_score(std::int64_t score, const std::string& leaderboard, pb::ResultCallback done) {
    service_.report_score(score, leaderboard, std::move(done));
}
void LocalGamesClient::report_progress(const std::string& achievement, double percent, pb::ResultCallback done) {
    service_.report_progress(achievement, percent, std::move(done));
}
void LocalGamesClient::show_leaderboards() { service_.open_screen(LocalGamesService::Screen::leaderboards); }
void LocalGamesClient::show_achievements() { service_.open_screen(LocalGamesService::Screen::achievements); }

// The error text is read before db_ is replaced, since the replacement discards the failed
// connection. The schema runs after that choice, so the in-memory fallback gets the same tables.
LocalGamesService::LocalGamesService(const std::filesystem::path& db_path) : db_(db_path) {
    if (!db_.ok()) {
        pb_base::log_line("games: cannot open " + db_path.string() + " (" + db_.error() + "); keeping data in memory");
        db_ = pb_base::sqlite::Database(std::filesystem::path{});
    }
    db_.exec(schema);
}

LocalGamesService::~LocalGamesService() = default;

void LocalGamesService::initialize(const pb::GamesConfig&) {
    ++initialize_calls_;
    note("initialized");
}

// The flag is set before the note, so turning logging on is logged while turning it off is silent;
// the text therefore needs no "off" form.
void LocalGamesService::set_debug_logging(bool on) {
    ++debug_logging_calls_;
    debug_logging_ = on;
    note("debug logging on");
}

// The client is a member of the service, so the pointer is the same at each call, must not be
// deleted and dies with the service.
pb::GamesClient* LocalGamesService::activate() {
    ++activate_calls_;
    note("activated");
    return &client_;
}

void LocalGamesService::pump(double now_seconds) { queue_.pump(now_seconds); }

std::vector<LeaderboardRow> LocalGamesService::leaderboard_rows() const {
    std::vector<LeaderboardRow> rows;
    auto query = db_.prepare("SELECT leaderboard, best FROM games_scores ORDER BY leaderboard");
    while (query.step()) rows.push_back(LeaderboardRow{query.column_text(0), query.column_int(1)});
    return rows;
}

std::vector<AchievementRow> LocalGamesService::achievements() const {
    std::vector<AchievementRow> rows;
    auto query = db_.prepare("SELECT achievement, progress FROM games_achievements ORDER BY achievement");
    while (query.step()) {
        const double progress = query.column_double(1);
        // Completion is worked out on reading and not stored, so it follows the highest percent
        // kept in the table.
        rows.push_back(AchievementRow{query.column_text(0), progress, progress >= completed_at});
    }
    return rows;
}

void LocalGamesService::register_leaderboard(const std::string& id, const std::string& title) {
    // Registering an id again changes the entry in place, so it keeps its position in the order
    // top_scores() lists.
    for (Registered& r : boards_)
        if (r.id == id) {
            r.title = title;
            return;
        }
    boards_.push_back(Registered{id, title, false, {}});
}

void LocalGamesService::register_achievement(const std::string& id, const std::string& title,
                                             const std::string& description, bool hidden) {
    for (Registered& r : achievement_names_)
        if (r.id == id) {
            r.title = title;
            r.hidden = hidden;
            r.description = description;
            return;
        }
    achievement_names_.push_back(Registered{id, title, hidden, description});
}

std::string LocalGamesService::description_of(const std::string& id) const {
    for (const Registered& r : achievement_names_)
        if (r.id == id) return r.description;
    return {};
}

std::string LocalGamesService::title_of(const std::string& id) const {
    // Leaderboards are searched first, so an id used for both kinds gets the leaderboard's title.
    for (const auto* list : {&boards_, &achievement_names_})
        for (const Registered& r : *list)
            if (r.id == id) return r.title;
    return id;
}

std::vector<ScoreEntry> LocalGamesService::top_scores(std::size_t per_board) const {
    std::vector<std::string> order;
    for (const Registered& r : boards_) order.push_back(r.id);
    {
        auto query = db_.prepare("SELECT DISTINCT leaderboard FROM games_score_entries ORDER BY leaderboard");
        while (query.step()) {
            std::string id = query.column_text(0);
            // Registered ids are already in the list, so a board that is both registered and
            // scored is queried once. A registered board without scores stays in the list but
            // yields no rows.
            if (std::find(order.begin(), order.end(), id) == order.end()) order.push_back(std::move(id));
        }
    }
    std::vector<ScoreEntry> rows;
    for (const std::string& board : order) {
        auto query = db_.prepare("SELECT score FROM games_score_entries WHERE leaderboard = ?1 "
                                 "ORDER BY score DESC, id LIMIT ?2");
        query.bind(1, board).bind(2, static_cast<std::int64_t>(per_board));
        // Ranks restart for each board and ties do not share one: 500, 500, 300 get 1, 2, 3, the
        // earlier 500 first.
        int rank = 0;
        while (query.step()) rows.push_back(ScoreEntry{board, query.column_int(0), ++rank});
    }
    return rows;
}

std::vector<AchievementRow> LocalGamesService::achievement_list() const {
    const std::vector<AchievementRow> reported = achievements();
    std::vector<AchievementRow> rows;
    for (const Registered& r : achievement_names_) {
        auto it = std::find_if(reported.begin(), reported.end(), [&](const AchievementRow& a) { return a.id == r.id; });
        // A stored report outweighs the hidden flag, even at 0 percent; without one, a visible
        // achievement gets a placeholder row and a hidden one is left out.
        if (it != reported.end()) rows.push_back(*it);
        else if (!r.hidden) rows.push_back(AchievementRow{r.id, 0, false});
    }
    for (const AchievementRow& a : reported) {
        const bool named = std::any_of(achievement_names_.begin(), achievement_names_.end(),
                                       [&](const Registered& r) { return r.id == a.id; });
        if (!named) rows.push_back(a);
    }
    return rows;
}

void LocalGamesService::request_sign_in(pb::ResultCallback done) {
    ++sign_in_requests_;
    note("sign-in requested");
    // Decided now so that a later change of settings cannot alter a request already under way.
    const char* failure = offline_ ? "offline" : sign_in_fails_ ? "refused" : nullptr;
    // signed_in_ changes before the callback runs, so the callback can report scores straight
    // away. A failed request also ends an earlier signed-in state. When both settings are on,
    // "offline" is the reason logged.
    queue_.post(sign_in_delay_, [this, failure, done = std::move(done)] {
        signed_in_ = failure == nullptr;
        note(signed_in_ ? "signed in" : std::string("sign-in failed: ") + failure);
        if (done) done(signed_in_);
    });
}

void LocalGamesService::report_score(std::int64_t score, const std::string& leaderboard, pb::ResultCallback done) {
    bool accepted = false;
    if (signed_in_) {
        // games_scores holds one row per board and only rises: 700 after 900 leaves 900, yet 700
        // is still added as an entry of its own.
        accepted = db_.prepare("INSERT INTO games_scores (leaderboard, best) VALUES (?1, ?2) "
                               "ON CONFLICT (leaderboard) DO UPDATE SET best = max(best, excluded.best)")
                       .bind(1, leaderboard)
                       .bind(2, score)
                       .run() &&
                   db_.prepare("INSERT INTO games_score_entries (leaderboard, score) VALUES (?1, ?2)")
                       .bind(1, leaderboard)
                       .bind(2, score)
                       .run();
        // Trimming follows the insert, so a score below a full board's 100 entries is added and
        // removed again within this call, and still counts as accepted. On a tie for the last
        // place the newer entry goes, having the higher id.
        if (accepted)
            db_.prepare("DELETE FROM games_score_entries WHERE leaderboard = ?1 AND id NOT IN "
                        "(SELECT id FROM games_score_entries WHERE leaderboard = ?1 ORDER BY score DESC, id LIMIT ?2)")
                .bind(1, leaderboard)
                .bind(2, static_cast<std::int64_t>(entries_kept))
                .run();
    }
    if (keep_history_) reports_.push_back(ReportRecord{ReportKind::score, leaderboard, static_cast<double>(score), accepted});
    note("score " + std::to_string(score) + " for leaderboard \"" + leaderboard + "\" " +
         (accepted ? "accepted" : "refused"));
    deliver(std::move(done), accepted);
}

void LocalGamesService::report_progress(const std::string& achievement, double percent, pb::ResultCallback done) {
    bool accepted = false;
    // SQLite stores NaN as NULL, which the column forbids, and an infinite value would remain the
    // maximum for good. Finite values are not clamped to 0 to 100; a lower one than before is
    // accepted but changes nothing, so 40 then 25 stays 40.
    if (signed_in_ && std::isfinite(percent)) {
        accepted = db_.prepare("INSERT INTO games_achievements (achievement, progress) VALUES (?1, ?2) "
                               "ON CONFLICT (achievement) DO UPDATE SET progress = max(progress, excluded.progress)")
                       .bind(1, achievement)
                       .bind(2, percent)
                       .run();
    }
    if (keep_history_) reports_.push_back(ReportRecord{ReportKind::progress, achievement, percent, accepted});
    note("progress " + std::to_string(percent) + " for achievement \"" + achievement + "\" " +
         (accepted ? "accepted" : "refused"));
    deliver(std::move(done), accepted);
}

// Works without being signed in. One screen is up at a time, so opening the second replaces the
// first.
void LocalGamesService::open_screen(Screen screen) {
    screen_ = screen;
    note(screen == Screen::leaderboards ? "showing leaderboards" : "showing achievements");
}

// Even a refusal known at once goes through the queue, so the caller's callback never runs inside
// its own report call.
void LocalGamesService::deliver(pb::ResultCallback done, bool result) {
    if (!done) return;
    queue_.post(0, [done = std::move(done), result] { done(result); });
}

void LocalGamesService::note(const std::string& line) const {
    // Own prefix, own words: the game's sign-in phrases in the log must come from the game alone.
    if (debug_logging_) pb_base::log_detail("games: " + line);
}

}  // namespace pb_services
