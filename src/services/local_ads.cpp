/*
 * Plays the part of an advert service inside the process: settings decide whether a load succeeds,
 * and what is on the screen is kept as data that the caller can ask for. The service owns one
 * shared core; the adverts it creates hold only weak references to it and do nothing once it is
 * gone. Load results, fullscreen adverts going up and the handlers of rewarded adverts all pass
 * through the core's event queue, so they happen inside pump() and not inside the call that asked
 * for them. A fullscreen advert then stays up until close_fullscreen() or finish_rewarded() takes
 * it down.
 */
#include "services/local_ads.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

#include "base/log.h"
#include "services/event_queue.h"

namespace pb_services {

const char* ad_kind_name(AdKind kind) {
    switch (kind) {
        case AdKind::banner: return "banner";
        case AdKind::interstitial: return "interstitial";
        case AdKind::rewarded: return "rewarded";
    }
    // Reached only by a value outside the enumerators, so that callers still get a string they can
    // append.
    return "advert";
}

bool is_valid_ad_unit(std::string_view unit) {
    constexpr std::string_view prefix = "ad-";
    constexpr std::size_t publisher_digits = 16;
    constexpr std::size_t slot_digits = 10;
    // The exact length is 3 + 16 + 1 + 10 = 30. Checking it first keeps each index below in range
    // and leaves the slash one possible place, index 19.
    if (unit.size() != prefix.size() + publisher_digits + 1 + slot_digits) return false;
    if (unit.substr(0, prefix.size()) != prefix) return false;
    const std::size_t slash = prefix.size() + publisher_digits;
    for (std::size_t i = prefix.size(); i < unit.size(); ++i) {
        if (i == slash) {
            if (unit[i] != '/') return false;
        } else if (unit[i] < '0' || unit[i] > '9') {
            return false;
        }
    }
    return true;
}

std::optional<std::string> AdLoadRecord::extra(std::string_view key) const {
    // The last value wins, as a request built twice with one key would send it.
    for (auto it = extras.rbegin(); it != extras.rend(); ++it) {
        if (it->first == key) return it->second;
    }
    return std::nullopt;
}

// Declared here, outside the unnamed namespace, because UpAd below holds a pointer to it before
// the class is defined.
class LocalRewarded;

namespace detail {

struct UpAd {
    AdKind kind = AdKind::interstitial;
    std::string unit;
    bool is_test = false;
    // On the queue's clock, which moves only when pump() is called.
    double shown_at = 0;
    std::shared_ptr<LocalRewarded> rewarded;  // kept alive until its closing events are out
};

// The state that the service and its adverts share. Queued actions hold adverts, and adverts point
// back here only weakly, so the two do not keep each other alive.
struct AdCore {
    EventQueue queue;
    double load_delay = 0.5;
    bool offline = false;
    std::string test_unit;
    double closable_after = 3.0;
    double rewarded_length = 5.0;
    bool no_fill[3] = {false, false, false};  // by AdKind
    double interstitial_cap = 60.0;
    // Empty until the first interstitial closes; until then the cap holds nothing back.
    std::optional<double> interstitial_closed_at;

    // By id, in creation order. Without the history a destroyed banner leaves, so a long session
    // keeps only those that are in use.
    std::map<std::size_t, BannerInfo> banners;
    // Ids are not reused, so a banner whose entry was erased cannot find a newer banner's entry
    // under its own id.
    std::size_t next_banner = 0;
    bool keep_history = true;
    std::vector<AdLoadRecord> loads;
    std::vector<AdFailure> failures;
    std::vector<ShownAd> shown;
    std::vector<DeclinedAd> declined;
    // The one advert that covers the screen, if there is one: interstitials and rewarded adverts
    // compete for this place, while banners do not use it.
    std::optional<UpAd> up;

    [[nodiscard]] bool is_test(const std::string& unit) const { return !test_unit.empty() && unit == test_unit; }

    // Records the request and decides its result now, so a later change of settings does not alter
    // a load already under way.
    std::optional<std::string> start_load(AdKind kind, const std::string& unit, const pb::AdRequest& request) {
        // Recorded before the checks, so a request that is going to fail is in the history too.
        if (keep_history) loads.push_back(AdLoadRecord{kind, unit, request.extras});
        // A malformed unit is reported as such even when offline, since this check comes before
        // the one for no fill.
        if (!is_valid_ad_unit(unit)) return "invalid ad unit \"" + unit + "\"";
        if (offline || no_fill[static_cast<int>(kind)]) return std::string("no fill");
        return std::nullopt;
    }

    // True when the cap turns this interstitial down; the request is recorded and logged.
    bool capped(const std::string& unit) {
        // A cap of 0 turns the limit off.
        if (!(interstitial_cap > 0) || !interstitial_closed_at) return false;
        const double since = queue.now() - *interstitial_closed_at;
        // With a cap of 60 and the last one closed at 100, a request at 159 is declined and one at
        // 160 passes. The tolerance keeps a rounding error in the subtraction from declining the
        // latter.
        if (since + EventQueue::epsilon >= interstitial_cap) return false;
        if (keep_history) declined.push_back(DeclinedAd{unit, queue.now(), since});
        pb_base::log_detail("ads: interstitial not shown, the last one closed " + std::to_string(static_cast<int>(since)) +
                      " s ago");
        return true;
    }

    // Takes the advert off the screen; an interstitial starts the cap's wait.
    UpAd take_down() {
        // The caller must have checked that an advert is up. It is moved out whole, so that a
        // rewarded advert stays alive in the returned value after the screen is free.
        UpAd taken = std::move(*up);
        up.reset();
        // Only interstitials start the wait; closing a rewarded advert leaves it as it was.
        if (taken.kind == AdKind::interstitial) interstitial_closed_at = queue.now();
        return taken;
    }

    // Writes to the history and to the log independently: with history off, a failure can still be
    // logged.
    void record_failure(AdKind kind, const std::string& unit, const std::string& message, bool log) {
        if (keep_history) failures.push_back(AdFailure{kind, unit, message});
        if (log) {
            pb_base::log_line(std::string("ads: ") + ad_kind_name(kind) + " failed to load (unit \"" + unit + "\"): " +
                          message);
        }
    }

    // False when another advert already covers the screen.
    bool put_up(AdKind kind, const std::string& unit, bool test, std::shared_ptr<LocalRewarded> rewarded) {
        if (up) {
            if (keep_history) failures.push_back(AdFailure{kind, unit, "another advert is up"});
            return false;
        }
        up = UpAd{kind, unit, test, queue.now(), std::move(rewarded)};
        if (keep_history) shown.push_back(ShownAd{kind, unit, test, queue.now()});
        return true;
    }

    // Starts a load whose outcome is decided now and delivered to `ad` after the load delay; a later
    // load of the same advert supersedes it, since its generation no longer matches.
    template <class Ad>
    void post_load(std::weak_ptr<Ad> ad, std::uint64_t generation, AdKind kind, const std::string& unit,
                   const pb::AdRequest& request) {
        auto error = start_load(kind, unit, request);
        // The action holds the advert weakly, so a load under way does not keep a dropped advert
        // alive. While finish_load() runs, `self` does, even if a handler lets go of the last
        // other reference.
        queue.post(load_delay, [ad = std::move(ad), generation, error = std::move(error)] {
            if (auto self = ad.lock()) self->finish_load(generation, error);
        });
    }
};

}  // namespace detail

namespace {

// A handler may replace the handlers it belongs to, so it runs from a copy.
template <typename Handler, typename... Args>
void call(const Handler& handler, Args&&... args) {
    Handler copy = handler;
    if (copy) copy(std::forward<Args>(args)...);
}

// A handle on a BannerInfo in the core's map. It keeps the id and looks the entry up on each use,
// because destroy() may have erased it.
class LocalBanner final : public pb::Banner, public std::enable_shared_from_this<LocalBanner> {
public:
    LocalBanner(std::weak_ptr<detail::AdCore> core, std::size_t id) : core_(std::move(core)), id_(id) {}
    ~LocalBanner() override { destroy(); }

    void load(const pb::AdRequest& request) override {
        auto core = core_.lock();
        BannerInfo* banner = core ? info(*core) : nullptr;
        if (!banner || banner->destroyed) return;
        // The generation is raised before posting, so the answer to any earlier load no longer
        // matches and is dropped in finish_load().
        core->post_load(weak_from_this(), ++generation_, AdKind::banner, banner->unit, request);
    }

    void show() override {
        auto core = core_.lock();
        // Only sets the mark, so show() may come before the load has finished; the banner counts
        // as visible once both marks are set.
        if (BannerInfo* banner = core ? info(*core) : nullptr) banner->shown = true;
    }

    void destroy() override {
        auto core = core_.lock();
        BannerInfo* banner = core ? info(*core) : nullptr;
        // A second call, such as the destructor's after an explicit destroy(), finds no entry or
        // sets the same marks again.
        if (!banner) return;
        banner->destroyed = true;
        banner->shown = false;
        if (!core->keep_history) core->banners.erase(id_);
    }

private:
    friend struct detail::AdCore;
    // Null once it is gone (destroyed while no history is kept).
    BannerInfo* info(detail::AdCore& core) const {
        const auto it = core.banners.find(id_);
        return it == core.banners.end() ? nullptr : &it->second;
    }

    void finish_load(std::uint64_t generation, const std::optional<std::string>& error) {
        auto core = core_.lock();
        // Of two loads started one after the other, with generations 1 and 2, only the answer
        // carrying 2 gets past this line.
        if (!core || generation != generation_) return;
        BannerInfo* banner = info(*core);
        if (!banner || banner->destroyed) return;
        if (error) {
            // A banner that had content keeps showing it, as a failed refresh would.
            core->record_failure(AdKind::banner, banner->unit, *error, true);
            return;
        }
        banner->loaded = true;
        // Judged by the test unit set at delivery, unlike the load's outcome, which was fixed at
        // the request.
        banner->is_test = core->is_test(banner->unit);
    }

    std::weak_ptr<detail::AdCore> core_;
    std::size_t id_;
    std::uint64_t generation_ = 0;
};

// What an interstitial and a rewarded advert share: their unit, one load at a time (a newer load
// makes the answer of an older one stale), and the loaded and test marks. `Derived` hears the end
// of a load through load_done() and load_failed().
template <class Derived>
class FullscreenLoad {
public:
    [[nodiscard]] bool loaded() const { return loaded_; }

    // Delivered by AdCore::post_load once the load delay has passed.
    void finish_load(std::uint64_t generation, const std::optional<std::string>& error) {
        auto core = core_.lock();
        if (!core || generation != generation_) return;
        // loaded_ needs no reset here, as start_load() cleared it when the request was made.
        if (error) {
            // A rewarded advert tells its own handler; the others leave a line in the log.
            core->record_failure(kind_, unit_, *error, kind_ != AdKind::rewarded);
            static_cast<Derived&>(*this).load_failed(*error);
            return;
        }
        // Both marks are set before Derived is told, so a handler that calls show() at once finds
        // the advert loaded.
        loaded_ = true;
        is_test_ = core->is_test(unit_);
        static_cast<Derived&>(*this).load_done();
    }

protected:
    FullscreenLoad(std::weak_ptr<detail::AdCore> core, std::string unit, AdKind kind)
        : core_(std::move(core)), unit_(std::move(unit)), kind_(kind) {}

    void start_load(const pb::AdRequest& request) {
        auto core = core_.lock();
        if (!core) return;
        // A new request gives up the advert already loaded: if it fails, there is nothing to show,
        // whereas a banner keeps its old content.
        loaded_ = false;
        core->post_load(static_cast<Derived&>(*this).weak_from_this(), ++generation_, kind_, unit_, request);
    }

    std::weak_ptr<detail::AdCore> core_;
    std::string unit_;
    AdKind kind_;
    std::uint64_t generation_ = 0;
    bool loaded_ = false;
    bool is_test_ = false;
};

class LocalInterstitial final : public pb::Interstitial,
                                public FullscreenLoad<LocalInterstitial>,
                                public std::enable_shared_from_this<LocalInterstitial> {
public:
    LocalInterstitial(std::weak_ptr<detail::AdCore> core, std::string unit)
        : FullscreenLoad(std::move(core), std::move(unit), AdKind::interstitial) {}

    void load(const pb::AdRequest& request) override { start_load(request); }

    [[nodiscard]] bool is_loaded() const override { return loaded(); }

    void show() override {
        auto core = core_.lock();
        if (!core || !loaded_) return;
        // Checked before the loaded mark is cleared, so an interstitial declined by the cap stays
        // loaded and can be shown later without another load.
        if (core->capped(unit_)) return;
        loaded_ = false;  // an advert is shown once
        // Carries copies of the unit and the test mark instead of the advert, so the caller may
        // drop the interstitial right after show().
        core->queue.post(0, [weak = core_, unit = unit_, test = is_test_] {
            if (auto c = weak.lock()) c->put_up(AdKind::interstitial, unit, test, nullptr);
        });
    }

    // An interstitial has no handlers to call; its owner learns of the result through is_loaded().
    void load_done() {}
    void load_failed(const std::string&) {}
};

}  // namespace

class LocalRewarded final : public pb::RewardedAd,
                            public FullscreenLoad<LocalRewarded>,
                            public std::enable_shared_from_this<LocalRewarded> {
public:
    static constexpr const char* reward_type = "coins";
    static constexpr double reward_amount = 15;

    LocalRewarded(std::weak_ptr<detail::AdCore> core, std::string unit)
        : FullscreenLoad(std::move(core), std::move(unit), AdKind::rewarded) {}

    // Queued events read the handlers when they run, so a replacement also receives events that
    // were posted before it was set.
    void set_handlers(Handlers handlers) override { handlers_ = std::move(handlers); }

    void load(const pb::AdRequest& request) override { start_load(request); }

    [[nodiscard]] bool is_loaded() const override { return loaded(); }

    void show() override {
        auto core = core_.lock();
        if (!core) return;
        if (!loaded_) {
            // The failure is reported from a later pump, as the other events are. The shared
            // reference keeps the advert alive until its handler has been called.
            core->queue.post(0, [self = shared_from_this()] {
                call(self->handlers_.failed_to_show, pb::AdError{"advert not loaded"});
            });
            return;
        }
        // Cleared before the advert goes up, so a second show() ahead of the next pump is answered
        // with "advert not loaded".
        loaded_ = false;
        core->queue.post(0, [self = shared_from_this()] { self->present(); });
    }

    // Called when the advert leaves the screen.
    void closed(bool watched) {
        auto core = core_.lock();
        if (!core) return;
        // The reward is posted before the closing event. Both are due at the same time and ties
        // run in posting order, so `earned` arrives before `closed`.
        if (watched) {
            core->queue.post(0, [self = shared_from_this()] {
                call(self->handlers_.earned, pb::Reward{reward_type, reward_amount});
            });
        }
        core->queue.post(0, [self = shared_from_this()] { call(self->handlers_.closed); });
    }

    void load_done() { call(handlers_.loaded); }
    void load_failed(const std::string& error) { call(handlers_.failed_to_load, pb::AdError{error}); }

private:
    void present() {
        auto core = core_.lock();
        if (!core) return;
        // The core gets a shared reference, so an advert on the screen lives on even if the game
        // drops its own. The place may have been taken since show(), hence the check here.
        if (!core->put_up(AdKind::rewarded, unit_, is_test_, shared_from_this())) {
            call(handlers_.failed_to_show, pb::AdError{"another advert is up"});
            return;
        }
        call(handlers_.opening);
    }

    Handlers handlers_;
};

LocalAdService::LocalAdService() : core_(std::make_shared<detail::AdCore>()) {}
LocalAdService::~LocalAdService() = default;

std::shared_ptr<pb::Banner> LocalAdService::create_banner(const std::string& ad_unit, pb::BannerSize size,
                                                          pb::BannerPosition position) {
    BannerInfo info;
    info.unit = ad_unit;
    info.size = size;
    info.position = position;
    // Rising ids make the map's order the order of creation.
    const std::size_t id = core_->next_banner++;
    core_->banners.emplace(id, std::move(info));
    return std::make_shared<LocalBanner>(core_, id);
}

std::shared_ptr<pb::Interstitial> LocalAdService::create_interstitial(const std::string& ad_unit) {
    return std::make_shared<LocalInterstitial>(core_, ad_unit);
}

std::shared_ptr<pb::RewardedAd> LocalAdService::create_rewarded(const std::string& ad_unit) {
    return std::make_shared<LocalRewarded>(core_, ad_unit);
}

void LocalAdService::pump(double now_seconds) {
    auto keep = core_;  // a callback may drop the last outside reference to anything but this
    keep->queue.pump(now_seconds);
}

// Negative delays become 0. The delay is read when a load is posted, so a change leaves loads
// already under way alone.
void LocalAdService::set_load_delay(double seconds) { core_->load_delay = std::max(0.0, seconds); }
double LocalAdService::load_delay() const { return core_->load_delay; }
// Affects loads started from now on; adverts already loaded can still be shown.
void LocalAdService::set_offline(bool offline) { core_->offline = offline; }
bool LocalAdService::offline() const { return core_->offline; }
void LocalAdService::set_no_fill(AdKind kind, bool no_fill) { core_->no_fill[static_cast<int>(kind)] = no_fill; }
bool LocalAdService::no_fill(AdKind kind) const { return core_->no_fill[static_cast<int>(kind)]; }
void LocalAdService::set_interstitial_cap(double seconds) { core_->interstitial_cap = std::max(0.0, seconds); }
double LocalAdService::interstitial_cap() const { return core_->interstitial_cap; }
void LocalAdService::set_test_unit(std::string unit) { core_->test_unit = std::move(unit); }
const std::string& LocalAdService::test_unit() const { return core_->test_unit; }
// Read when a close is asked for, so a change also applies to an advert that is already up.
void LocalAdService::set_closable_after(double seconds) { core_->closable_after = std::max(0.0, seconds); }
double LocalAdService::closable_after() const { return core_->closable_after; }
void LocalAdService::set_rewarded_length(double seconds) { core_->rewarded_length = std::max(0.0, seconds); }
double LocalAdService::rewarded_length() const { return core_->rewarded_length; }

std::vector<BannerInfo> LocalAdService::banners() const {
    std::vector<BannerInfo> all;
    // While history is kept this includes destroyed banners, with their mark set.
    for (const auto& [id, banner] : core_->banners) all.push_back(banner);
    return all;
}

// Turning history off stops further records but does not clear those already collected.
void LocalAdService::set_keep_history(bool keep) { core_->keep_history = keep; }

std::vector<BannerInfo> LocalAdService::visible_banners() const {
    std::vector<BannerInfo> visible;
    for (const auto& [id, banner] : core_->banners) {
        if (banner.loaded && banner.shown && !banner.destroyed) visible.push_back(banner);
    }
    return visible;
}

bool LocalAdService::fullscreen_up() const { return core_->up.has_value(); }

std::optional<FullscreenAd> LocalAdService::fullscreen() const {
    if (!core_->up) return std::nullopt;
    const detail::UpAd& up = *core_->up;
    // The time up is measured to the last pump, so it stands still between pumps.
    return FullscreenAd{up.kind, up.unit, up.is_test, core_->queue.now() - up.shown_at};
}

bool LocalAdService::close_fullscreen(bool force) {
    if (!core_->up) return false;
    const double seconds_up = core_->queue.now() - core_->up->shown_at;
    // `force` skips only this wait, not the test for the reward. With the default times, closing
    // at 2 s is refused unless forced, closing at 4 s succeeds without a reward, and closing at 5
    // s earns it.
    if (!force && seconds_up + EventQueue::epsilon < core_->closable_after) return false;
    const bool watched = seconds_up + EventQueue::epsilon >= core_->rewarded_length;
    // The screen is freed before the advert is told, so a handler for its closing can have another
    // one put up. The local value keeps the advert alive until closed() has posted events that
    // hold it themselves.
    detail::UpAd up = core_->take_down();
    if (up.rewarded) up.rewarded->closed(watched);
    return true;
}

bool LocalAdService::finish_rewarded() {
    // A rewarded kind on the screen comes with its pointer set, since present() is what puts it
    // up; the call below relies on that.
    if (!core_->up || core_->up->kind != AdKind::rewarded) return false;
    detail::UpAd up = core_->take_down();
    // Counts as watched whatever time has passed.
    up.rewarded->closed(true);
    return true;
}

// These four return the live lists, not copies: they grow as requests are made and pumps run, so
// references to their elements should not be kept across such calls.
const std::vector<AdLoadRecord>& LocalAdService::loads() const { return core_->loads; }
const std::vector<AdFailure>& LocalAdService::failures() const { return core_->failures; }
const std::vector<ShownAd>& LocalAdService::shown() const { return core_->shown; }
const std::vector<DeclinedAd>& LocalAdService::declined() const { return core_->declined; }

}  // namespace pb_services
