// Clients of the outside services the game talks to: adverts, the games service, push messages and
// local notifications. The game sees only these interfaces; src/services/ implements them locally.
//
// Every callback and event below is delivered on the main loop, between frames, never from another
// thread and never from inside the call that caused it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/local_time.h"

namespace pb {

// ---- adverts -----------------------------------------------------------------------------------

struct AdRequest {
    std::vector<std::pair<std::string, std::string>> extras;  // in the order they were added
};

class AdRequestBuilder {
public:
    AdRequestBuilder& add_extra(std::string key, std::string value) {
        request_.extras.emplace_back(std::move(key), std::move(value));
        return *this;
    }
    [[nodiscard]] AdRequest build() const { return request_; }

private:
    AdRequest request_;
};

enum class BannerSize { standard };
enum class BannerPosition { top_left, bottom };

class Banner {
public:
    virtual ~Banner() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual void show() = 0;
    // Removes the banner from the screen and releases it. A second destroy does nothing.
    virtual void destroy() = 0;
};

class Interstitial {
public:
    virtual ~Interstitial() = default;
    virtual void load(const AdRequest& request) = 0;
    [[nodiscard]] virtual bool is_loaded() const = 0;
    // Full screen, above the game. Showing one that has not loaded does nothing.
    virtual void show() = 0;
};

struct AdError {
    std::string message;
};
struct Reward {
    std::string type;
    double amount = 0;
};

// A rewarded advert. Its events arrive in this order: loaded (or failed to load); after show():
// opening (or failed to show), earned (only when watched to the end), closed.
class RewardedAd {
public:
    struct Handlers {
        std::function<void()> loaded;
        std::function<void(const AdError&)> failed_to_load;
        std::function<void()> opening;
        std::function<void(const AdError&)> failed_to_show;
        std::function<void(const Reward&)> earned;
        std::function<void()> closed;
    };

    virtual ~RewardedAd() = default;
    virtual void set_handlers(Handlers handlers) = 0;
    virtual void load(const AdRequest& request) = 0;
    [[nodiscard]] virtual bool is_loaded() const = 0;
    virtual void show() = 0;
};

class AdService {
public:
    virtual ~AdService() = default;
    [[nodiscard]] virtual std::shared_ptr<Banner> create_banner(const std::string& ad_unit, BannerSize size,
                                                                BannerPosition position) = 0;
    [[nodiscard]] virtual std::shared_ptr<Interstitial> create_interstitial(const std::string& ad_unit) = 0;
    [[nodiscard]] virtual std::shared_ptr<RewardedAd> create_rewarded(const std::string& ad_unit) = 0;
};

// ---- games service -----------------------------------------------------------------------------

using ResultCallback = std::function<void(bool success)>;

class GamesClient {
public:
    virtual ~GamesClient() = default;
    virtual void sign_in(ResultCallback done) = 0;
    [[nodiscard]] virtual bool is_signed_in() const = 0;
    // A null callback is allowed: the report is made and its result is not delivered.
    virtual void report_score(std::int64_t score, const std::string& leaderboard, ResultCallback done) = 0;
    // Progress in percent; 100 or more completes the achievement.
    virtual void report_progress(const std::string& achievement, double percent, ResultCallback done) = 0;
    virtual void show_leaderboards() = 0;
    virtual void show_achievements() = 0;
};

struct GamesConfig {};  // no optional features are used

class GamesService {
public:
    virtual ~GamesService() = default;
    virtual void initialize(const GamesConfig& config) = 0;
    virtual void set_debug_logging(bool on) = 0;
    // Returns the process-wide client; every later call goes to this service.
    virtual GamesClient* activate() = 0;
};

// ---- push messages -----------------------------------------------------------------------------

struct TokenEvent {
    std::string token;  // a credential: never log or store it
};
struct MessageEvent {
    std::string from;
    std::string body;
};

class PushClient {
public:
    virtual ~PushClient() = default;
    // Subscriptions are process-wide and never removed; each call adds one more.
    virtual void on_token(std::function<void(const void* sender, const TokenEvent&)> handler) = 0;
    virtual void on_message(std::function<void(const void* sender, const MessageEvent&)> handler) = 0;
};

// ---- local notifications -----------------------------------------------------------------------

// LocalDateTime: platform/local_time.h.

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3;  // 0 none, 2 low, 3 default, 4 high
};

struct Notification {
    std::string title;
    std::string text;
    std::string large_icon;
    LocalDateTime fire_time;
};

class NotificationScheduler {
public:
    virtual ~NotificationScheduler() = default;
    virtual void register_channel(const NotificationChannel& channel) = 0;
    // Returns the id of the scheduled notification.
    virtual int send(const Notification& notification, const std::string& channel_id) = 0;
};

// ---- the bundle the game reaches ----------------------------------------------------------------

struct Services {
    AdService* ads = nullptr;
    GamesService* games = nullptr;
    PushClient* push = nullptr;
    NotificationScheduler* notifications = nullptr;
};

}  // namespace pb
