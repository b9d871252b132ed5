// The games service as it runs offline: sign-in, leaderboards and achievements kept in the services'
// own SQLite file, and the two overlays the front end draws.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/services.h"
#include "services/event_queue.h"
#include "base/sqlite_db.h"

namespace pb_services {

enum class ReportKind { score, progress };

struct ReportRecord {
    ReportKind kind = ReportKind::score;
    std::string id;      // leaderboard or achievement
    double value = 0;    // the score (exact below 2^53) or the percent
    bool accepted = false;
};

struct LeaderboardRow {
    std::string leaderboard;
    std::int64_t best = 0;
};

struct AchievementRow {
    std::string id;
    double progress = 0;  // the highest percent reported
    bool completed = false;
};

// One accepted score as the leaderboard screen lists it.
struct ScoreEntry {
    std::string leaderboard;
    std::int64_t score = 0;
    int rank = 0;  // 1 for the best of its leaderboard
};

class LocalGamesService;

class LocalGamesClient final : public pb::GamesClient {
public:
    explicit LocalGamesClient(LocalGamesService& service) : service_(service) {}

    void sign_in(pb::ResultCallback done) override;
    [[nodiscard]] bool is_signed_in() const override;
    void report_score(std::int64_t score, const std::string& leaderboard, pb::ResultCallback done) override;
    void report_progress(const std::string& achievement, double percent, pb::ResultCallback done) override;
    void show_leaderboards() override;
    void show_achievements() override;

private:
    LocalGamesService& service_;
};

class LocalGamesService final : public pb::GamesService {
public:
    enum class Screen { none, leaderboards, achievements };

    // An empty path keeps everything in memory. A file that cannot be opened is reported in the log
    // and memory is used instead.
    explicit LocalGamesService(const std::filesystem::path& db_path);
    ~LocalGamesService() override;
    LocalGamesService(const LocalGamesService&) = delete;
    LocalGamesService& operator=(const LocalGamesService&) = delete;

    void initialize(const pb::GamesConfig& config) override;
    void set_debug_logging(bool on) override;
    pb::GamesClient* activate() override;

    void pump(double now_seconds);

    // Offline or told to fail: sign-in fails.
    void set_offline(bool offline) { offline_ = offline; }
    [[nodiscard]] bool offline() const { return offline_; }
    void set_sign_in_fails(bool fails) { sign_in_fails_ = fails; }
    [[nodiscard]] bool sign_in_fails() const { return sign_in_fails_; }
    // Seconds from a sign-in request to its result (default 0: the next pump).
    void set_sign_in_delay(double seconds) { sign_in_delay_ = seconds > 0 ? seconds : 0; }

    [[nodiscard]] int initialize_calls() const { return initialize_calls_; }
    [[nodiscard]] int debug_logging_calls() const { return debug_logging_calls_; }
    [[nodiscard]] bool debug_logging() const { return debug_logging_; }
    [[nodiscard]] int activate_calls() const { return activate_calls_; }
    [[nodiscard]] int sign_in_requests() const { return sign_in_requests_; }
    [[nodiscard]] bool is_signed_in() const { return signed_in_; }

    [[nodiscard]] LocalGamesClient& client() { return client_; }
    [[nodiscard]] Screen screen_up() const { return screen_; }
    void close_screen() { screen_ = Screen::none; }

    // Ordered by id.
    [[nodiscard]] std::vector<LeaderboardRow> leaderboard_rows() const;
    [[nodiscard]] std::vector<AchievementRow> achievements() const;

    // The names the game was registered with, for the service's own screens. A hidden achievement
    // is listed only once progress has been reported for it.
    void register_leaderboard(const std::string& id, const std::string& title);
    void register_achievement(const std::string& id, const std::string& title, const std::string& description,
                              bool hidden = false);
    // The registered title, else the id itself; the registered one-line description, else nothing.
    [[nodiscard]] std::string title_of(const std::string& id) const;
    [[nodiscard]] std::string description_of(const std::string& id) const;
    // Each leaderboard keeps its best entries only: the screen lists a few, and a board that kept
    // every report would grow its file, and the connection's page cache, with every level played.
    static constexpr std::size_t entries_kept = 100;
    // The leaderboard screen: each leaderboard's best `per_board` scores, highest first (ties in the
    // order reported); registered leaderboards first, in registration order, then the others by id.
    [[nodiscard]] std::vector<ScoreEntry> top_scores(std::size_t per_board) const;
    // The achievements screen: registered achievements in registration order (at 0 before any
    // report), then the other reported ones by id.
    [[nodiscard]] std::vector<AchievementRow> achievement_list() const;
    // Every report, accepted or refused, in the order made.
    [[nodiscard]] const std::vector<ReportRecord>& reports() const { return reports_; }
    // Reports are kept for reports() unless turned off (a long session keeps none).
    void set_keep_history(bool keep) { keep_history_ = keep; }

private:
    friend class LocalGamesClient;

    void request_sign_in(pb::ResultCallback done);
    void report_score(std::int64_t score, const std::string& leaderboard, pb::ResultCallback done);
    void report_progress(const std::string& achievement, double percent, pb::ResultCallback done);
    void open_screen(Screen screen);
    void deliver(pb::ResultCallback done, bool result);
    void note(const std::string& line) const;

    struct Registered {
        std::string id, title;
        bool hidden = false;
        std::string description;
    };

    pb_base::sqlite::Database db_;
    std::vector<Registered> boards_, achievement_names_;
    EventQueue queue_;
    LocalGamesClient client_{*this};
    std::vector<ReportRecord> reports_;
    bool keep_history_ = true;
    Screen screen_ = Screen::none;
    double sign_in_delay_ = 0;
    int initialize_calls_ = 0;
    int debug_logging_calls_ = 0;
    int activate_calls_ = 0;
    int sign_in_requests_ = 0;
    bool debug_logging_ = false;
    bool offline_ = false;
    bool sign_in_fails_ = false;
    bool signed_in_ = false;
};

}  // namespace pb_services
