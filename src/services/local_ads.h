// The advert service as it runs offline: adverts "load" after a short delay of real time and are
// shown by the front end, which reads what is on screen from here.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/services.h"

namespace pb_services {

enum class AdKind { banner, interstitial, rewarded };
[[nodiscard]] const char* ad_kind_name(AdKind kind);

// "ad-" + 16 decimal digits + "/" + 10 decimal digits.
[[nodiscard]] bool is_valid_ad_unit(std::string_view unit);

struct AdLoadRecord {
    AdKind kind = AdKind::banner;
    std::string unit;
    std::vector<std::pair<std::string, std::string>> extras;

    // The value the request carried for `key`, if any.
    [[nodiscard]] std::optional<std::string> extra(std::string_view key) const;
};

struct AdFailure {
    AdKind kind = AdKind::banner;
    std::string unit;
    std::string message;
};

struct BannerInfo {
    std::string unit;
    pb::BannerSize size = pb::BannerSize::standard;
    pb::BannerPosition position = pb::BannerPosition::bottom;
    bool loaded = false;
    bool shown = false;
    bool destroyed = false;
    bool is_test = false;
};

struct ShownAd {
    AdKind kind = AdKind::interstitial;
    std::string unit;
    bool is_test = false;
    double shown_at = 0;  // pump time at which it went up
};

// A show request the service turned down because an interstitial closed too recently.
struct DeclinedAd {
    std::string unit;
    double asked_at = 0;            // pump time of the request
    double since_last_close = 0;    // seconds since the last interstitial closed
};

// The advert covering the screen.
struct FullscreenAd {
    AdKind kind = AdKind::interstitial;
    std::string unit;
    bool is_test = false;
    double seconds_up = 0;  // since it was shown, at the last pump
};

namespace detail {
struct AdCore;
}

class LocalAdService final : public pb::AdService {
public:
    LocalAdService();
    ~LocalAdService() override;
    LocalAdService(const LocalAdService&) = delete;
    LocalAdService& operator=(const LocalAdService&) = delete;

    [[nodiscard]] std::shared_ptr<pb::Banner> create_banner(const std::string& ad_unit, pb::BannerSize size,
                                                            pb::BannerPosition position) override;
    [[nodiscard]] std::shared_ptr<pb::Interstitial> create_interstitial(const std::string& ad_unit) override;
    [[nodiscard]] std::shared_ptr<pb::RewardedAd> create_rewarded(const std::string& ad_unit) override;

    void pump(double now_seconds);

    // Seconds from a load request to its result (default 0.5).
    void set_load_delay(double seconds);
    [[nodiscard]] double load_delay() const;
    // Offline: every load fails with "no fill".
    void set_offline(bool offline);
    [[nodiscard]] bool offline() const;
    // Every load of one kind fails with "no fill", the others are served.
    void set_no_fill(AdKind kind, bool no_fill);
    [[nodiscard]] bool no_fill(AdKind kind) const;
    // No interstitial goes up within this many seconds after the last one closed (default 60; 0
    // turns the cap off). A declined interstitial stays loaded and the caller is not told, so a
    // player who fails often is not shown a full-screen advert after every failure.
    void set_interstitial_cap(double seconds);
    [[nodiscard]] double interstitial_cap() const;
    // A unit equal to this serves a test advert.
    void set_test_unit(std::string unit);
    [[nodiscard]] const std::string& test_unit() const;
    // Seconds a full-screen advert stays up before the player may close it (default 3).
    void set_closable_after(double seconds);
    [[nodiscard]] double closable_after() const;
    // Seconds a rewarded advert must stay up to pay (default 5).
    void set_rewarded_length(double seconds);
    [[nodiscard]] double rewarded_length() const;

    // Every banner created, in creation order, and those on screen now (loaded, shown, not destroyed).
    // Without the history, banners() holds only those not destroyed.
    [[nodiscard]] std::vector<BannerInfo> banners() const;
    [[nodiscard]] std::vector<BannerInfo> visible_banners() const;

    // While one is up the game's frame loop stays suspended.
    [[nodiscard]] bool fullscreen_up() const;
    [[nodiscard]] std::optional<FullscreenAd> fullscreen() const;
    // The player closes the advert; refused (false) before closable_after() unless forced. A rewarded
    // advert closed at or after its length pays, then reports closed, on a later pump.
    bool close_fullscreen(bool force = false);
    // Closes the rewarded advert that is up as if watched to the end; false if none is up.
    bool finish_rewarded();

    // What happened, for the runner's summary: every load, failure, advert shown and declined.
    // Kept unless turned off (the window's long sessions keep none), so tests and runs can read it.
    void set_keep_history(bool keep);
    [[nodiscard]] const std::vector<AdLoadRecord>& loads() const;
    [[nodiscard]] const std::vector<AdFailure>& failures() const;
    [[nodiscard]] const std::vector<ShownAd>& shown() const;
    [[nodiscard]] const std::vector<DeclinedAd>& declined() const;

private:
    std::shared_ptr<detail::AdCore> core_;
};

}  // namespace pb_services
