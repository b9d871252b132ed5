// The headless runner's hold on the services: what every advert kind does (watched, skipped,
// never filled), push events handed in from outside, a fixed local clock, and the summary lines
// that show what the game asked of the services during the run.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "host/make_game.h"
#include "platform/services.h"

namespace pb_host {

// watch: a full-screen advert stays up until the player may close it, a rewarded one until it
// pays, while the game waits; skip: closed as soon as it is up; fail: that kind never loads.
enum class AdOutcome { watch, skip, fail };

struct SimServiceOptions {
    std::array<AdOutcome, 3> adverts{AdOutcome::skip, AdOutcome::skip, AdOutcome::skip};  // by AdKind
    std::optional<std::filesystem::path> push_token_file;
    std::vector<std::string> push_messages;  // senders
    std::optional<pb::LocalDateTime> local_time;

    // "watch", "skip" or "fail" for every kind, or KIND=OUTCOME (banner, interstitial, rewarded)
    // for one; false with the reason otherwise.
    bool set_adverts(const std::string& text, std::string* error);
    // "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS".
    bool set_local_time(const std::string& text, std::string* error);
};

// The token as the file holds it, without its line end. The error never quotes the contents.
[[nodiscard]] std::optional<std::string> read_push_token(const std::filesystem::path& file, std::string* error);

// `start` moved on by whole seconds of the run.
[[nodiscard]] pb::LocalDateTime local_time_after(const pb::LocalDateTime& start, double seconds);

// Lives until the run has shut down: the engine's clock refers to it.
class SimServices {
public:
    SimServices(Game& game, SimServiceOptions options);
    SimServices(const SimServices&) = delete;
    SimServices& operator=(const SimServices&) = delete;

    // Reads the token file and applies the advert outcomes; false with the reason.
    bool prepare(std::string* error);

    // First thing of every frame: true while a watched full-screen advert is up, so the game's
    // frame loop waits (no input, no frame); the services go on seeing time pass meanwhile.
    bool waiting(double dt);
    // Just before each frame that runs: delivers the services' due events and closes at once a
    // full-screen advert that is skipped.
    void pump();
    // After each frame that ran: push events go out once the first scene has started.
    void after_frame();

    // Advert requests, the banners on screen at the end, shows, declines and failures, the games
    // service's reports in order, the preference writes of the game, and the reminders scheduled
    // during the run.
    void print(std::ostream& out) const;

private:
    Game& game_;
    SimServiceOptions options_;
    std::optional<std::string> token_;
    bool pushed_ = false;
    double waited_ = 0;  // real seconds the frame loop waited for adverts
    std::set<int> reminders_before_;
};

}  // namespace pb_host
