// The soak: one game in one process plays the thirty level solutions and then walks every scene of
// the catalogue in every language, over and over, for as long as it is given. Each minute (or
// --sample SECONDS) it prints the process's resident memory, its open files and the frame times of
// that stretch, so that growth over hours shows as a curve. With --window it does the same in the
// game's window (the real frame loop, renderer and sound), else through the headless host.
//
//   soak --minutes 60                     the headless runner for an hour
//   soak --window --minutes 60            the window for an hour (scripts/run_xvfb.sh without a display)
//   soak --loops 1                        one loop: the short form the test command runs
//   soak --window --unpaced --loops 1     the window drawing as fast as it can, not 60 frames a second
//
// Saved state goes to a fresh folder under the system's temporary one (or --data-dir), removed at
// the end. The exit status is 1 when a level's solution did not finish its level or the open files
// at the end are more than after the first loop.
#include <malloc.h>
#include <sqlite3.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "game/goal/level_catalogue.h"
#include "host/host.h"
#include "host/make_game.h"
#include "host/run_verdict.h"
#include "host/script.h"
#include "platform/log.h"
#ifdef PB_SOAK_WINDOW
#include "frontend/app.h"
#include "frontend/window.h"
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Resident memory of this process, in KiB.
long resident_kib() {
    std::ifstream in("/proc/self/statm");
    long size = 0, resident = 0;
    in >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The anonymous part of it (heap, stacks, the driver's buffers), in KiB: the rest is mapped files,
// code mostly, which grows as paths run for the first time and is no leak.
long anonymous_kib() {
    std::ifstream in("/proc/self/status");
    std::string word;
    long kib = 0;
    while (in >> word)
        if (word == "RssAnon:") {
            in >> kib;
            break;
        }
    return kib;
}

// What the allocator holds from the system and how much of it is in use: resident memory that
// grows while the heap in use does not is the allocator's, not a leak's.
struct HeapFigures {
    double in_use_mib = 0, held_mib = 0;
};

HeapFigures heap_figures() {
    HeapFigures h;
#ifdef __GLIBC__
    const struct mallinfo2 m = mallinfo2();
    h.in_use_mib = static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
    h.held_mib = static_cast<double>(m.arena + m.hblkhd) / (1024.0 * 1024.0);
#endif
    return h;
}

int open_files() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (const dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
        --n;  // the directory stream itself
    }
    return n;
}

// Frame times of one stretch in bins 2% apart from 1 us to 100 s: the soak's own memory must not
// grow with the frames it counts.
class FrameTimes {
public:
    void add(double ms) {
        const double us = std::max(1.0, ms * 1000.0);
        const auto bin = static_cast<std::size_t>(std::log(us) / std::log(ratio));
        ++bins_[std::min(bin, bins_.size() - 1)];
        ++count_;
        longest_ = std::max(longest_, ms);
    }
    [[nodiscard]] double percentile(double p) const {
        if (count_ == 0) return 0;
        const auto wanted = static_cast<std::uint64_t>(p * static_cast<double>(count_));
        std::uint64_t seen = 0;
        for (std::size_t i = 0; i < bins_.size(); ++i) {
            seen += bins_[i];
            if (seen > wanted) return std::pow(ratio, static_cast<double>(i) + 0.5) / 1000.0;
        }
        return longest_;
    }
    [[nodiscard]] double longest() const { return longest_; }
    void clear() {
        bins_.fill(0);
        count_ = 0;
        longest_ = 0;
    }

private:
    static constexpr double ratio = 1.02;
    std::array<std::uint64_t, 931> bins_{};
    std::uint64_t count_ = 0;
    double longest_ = 0;
};

struct Step {
    int scene = 0;
    std::optional<pb_host::Script> script;  // a level's solution; none: the walk stays `frames`
    int levelnumber = 0;
    std::string language;  // the walk's language
    int frames = 0;
};

// The thirty solutions, then every scene of the catalogue for a second in each language.
std::vector<Step> make_plan(pb_host::Game& game) {
    std::vector<Step> plan;
    const fs::path scripts = pb_host::assets_dir() / "scripts";
    for (const auto& level : pb_game::level_catalogue()) {
        char name[40];
        std::snprintf(name, sizeof name, "level%02d_complete.txt", level.build_index);
        std::string error;
        auto script = pb_host::Script::parse_file((scripts / name).string(), &error);
        if (!script) {
            std::fprintf(stderr, "soak: %s\n", error.c_str());
            continue;
        }
        Step s;
        s.scene = level.build_index;
        s.script = std::move(script);
        s.levelnumber = level.levelnumber;
        plan.push_back(std::move(s));
    }
    for (const std::string& code : game.catalogues.codes())
        for (const auto& [index, file] : game.engine->catalogue()) {
            Step s;
            s.scene = index;
            s.language = code;
            s.frames = 60;
            plan.push_back(std::move(s));
        }
    return plan;
}

struct Limits {
    double minutes = 0;  // 0: by loops only
    int loops = 0;       // 0: by time only
    double sample_seconds = 60;
};

// Goes through the plan a frame at a time, from before each frame: requests a step's scene, starts
// its script once the scene is there, and moves on when the script has ended or the walk's second
// is over. Samples the process as it goes.
class Soak {
public:
    Soak(pb_host::Game& game, std::vector<Step> plan, Limits limits, std::FILE* out)
        : game_(game), plan_(std::move(plan)), limits_(limits), out_(out), start_(Clock::now()), last_sample_(start_) {
        std::fprintf(out_, "%8s %6s %10s %9s %8s %8s %8s %6s %9s %9s %9s  %s\n", "minutes", "loops", "frames", "rss_MiB",
                     "anon_MiB", "heap_MiB", "held_MiB", "files",
                     "frame_p50", "frame_p99", "frame_max", "levels done/run");
        std::fflush(out_);
    }

    bool before_frame(pb_host::Host& host, double busy_ms) {
        pb_engine::Engine& e = *game_.engine;
        if (frames_ > 0) window_ms_.add(busy_ms);
        ++frames_;
        if (phase_ == Phase::running) watch_.after_frame(e);
        if (seconds_since(last_sample_) >= limits_.sample_seconds) sample();
        // Nobody watches: a full-screen advert is closed as soon as it is up.
        if (game_.services->ads().fullscreen_up()) game_.services->ads().close_fullscreen(true);
        const Step& step = plan_[at_];
        switch (phase_) {
            case Phase::load:
                if (!step.language.empty() && game_.settings->values().language != step.language) {
                    pb::SettingsValues v = game_.settings->values();
                    v.language = step.language;
                    game_.settings->change(v);
                }
                // As a fresh runner starts it: the freeze at the end of the last level is over.
                e.set_time_scale(1);
                loads_ = e.loads();
                e.load_scene(step.scene);
                phase_ = Phase::loading;
                waited_ = 0;
                return true;
            case Phase::loading:
                if (e.loads() == loads_) {
                    if (++waited_ > 10) {
                        std::fprintf(stderr, "soak: scene %d did not load\n", step.scene);
                        return next();
                    }
                    return true;
                }
                if (step.script) {
                    // Where a fresh runner starts it: no part of a physics step carried over the load.
                    e.set_time_scale(step.script->time_scale.value_or(1));
                    e.set_physics_phase(step.script->phase.value_or(0));
                    for (const auto& [key, value] : step.script->prefs) game_.prefs->set_int(key, value);
                    host.play(*step.script);
                    watch_ = {};
                    ++levels_run_;
                }
                left_ = step.script ? static_cast<int>(300 / host.dt()) : step.frames;
                phase_ = Phase::running;
                return true;
            case Phase::running:
                if (step.script && !host.playing()) {
                    // Done: the goal, or the scene that follows a level's last goal.
                    const std::string verdict = watch_.verdict(e, step.scene);
                    if (verdict == "reached the goal" || verdict.rfind("left for scene", 0) == 0) ++levels_done_;
                    else std::fprintf(stderr, "soak: loop %d: scene %d: %s\n", loops_ + 1, step.scene, verdict.c_str());
                    return next();
                }
                if (--left_ <= 0) return next();
                return true;
        }
        return true;
    }

    // The verdict, from the last sample (taken as the plan ended, with the window still open).
    int finish() {
        if (!ended_) sample();
        const bool levels_ok = levels_done_ == levels_run_;
        const bool files_ok = first_loop_files_ < 0 || files_now_ <= first_loop_files_;
        std::fprintf(out_, "after the first loop: %.1f MiB resident, %d files; at the end: %.1f MiB (highest after the first "
                           "loop %.1f MiB), %d files; %d loops, %" PRIu64 " frames, levels %d/%d done\n",
                     first_loop_rss_ / 1024.0, first_loop_files_, rss_now_ / 1024.0, highest_after_first_ / 1024.0,
                     files_now_, loops_, frames_, levels_done_, levels_run_);
        std::fprintf(out_, "heap in use at the end of a loop: %.3f MiB after the first, %.3f MiB after the last (SQLite's "
                           "share %.3f and %.3f MiB)\n",
                     first_loop_heap_, loop_end_heap_, first_loop_sqlite_, loop_end_sqlite_);
        return levels_ok && files_ok ? 0 : 1;
    }

private:
    enum class Phase { load, loading, running };

    bool next() {
        phase_ = Phase::load;
        if (++at_ == plan_.size()) {
            at_ = 0;
            ++loops_;
            // The heap in use at the same point of every loop: what stays from one loop to the next.
            loop_end_heap_ = heap_figures().in_use_mib;
            loop_end_sqlite_ = static_cast<double>(sqlite3_memory_used()) / (1024.0 * 1024.0);
            if (loops_ == 1) {
                first_loop_rss_ = resident_kib();
                first_loop_files_ = open_files();
                first_loop_heap_ = loop_end_heap_;
                first_loop_sqlite_ = loop_end_sqlite_;
            }
        }
        // Time is up between any two steps; a count of loops, at the end of one.
        if ((limits_.loops > 0 && loops_ >= limits_.loops) ||
            (limits_.minutes > 0 && seconds_since(start_) >= limits_.minutes * 60)) {
            sample();
            ended_ = true;
            return false;
        }
        return true;
    }

    void sample() {
        last_sample_ = Clock::now();
        rss_now_ = resident_kib();
        files_now_ = open_files();
        if (loops_ >= 1) highest_after_first_ = std::max(highest_after_first_, rss_now_);
        const double p50 = window_ms_.percentile(0.5), p99 = window_ms_.percentile(0.99);
        const double max = window_ms_.longest();
        const HeapFigures heap = heap_figures();
        std::fprintf(out_, "%8.2f %6d %10" PRIu64 " %9.1f %8.1f %8.2f %8.2f %6d %9.3f %9.3f %9.3f  %d/%d\n",
                     seconds_since(start_) / 60, loops_, frames_, rss_now_ / 1024.0, anonymous_kib() / 1024.0,
                     heap.in_use_mib, heap.held_mib,
                     files_now_, p50, p99, max, levels_done_, levels_run_);
        std::fflush(out_);
        window_ms_.clear();
    }

    pb_host::Game& game_;
    std::vector<Step> plan_;
    Limits limits_;
    std::FILE* out_;
    Clock::time_point start_, last_sample_;
    std::size_t at_ = 0;
    Phase phase_ = Phase::load;
    std::uint64_t loads_ = 0;
    int waited_ = 0, left_ = 0;
    int loops_ = 0, levels_run_ = 0, levels_done_ = 0;
    std::uint64_t frames_ = 0;
    FrameTimes window_ms_;
    pb_host::RunWatch watch_;
    long first_loop_rss_ = 0, rss_now_ = 0, highest_after_first_ = 0;
    double first_loop_heap_ = 0, loop_end_heap_ = 0, first_loop_sqlite_ = 0, loop_end_sqlite_ = 0;
    int first_loop_files_ = -1, files_now_ = 0;
    bool ended_ = false;
};

int usage() {
    std::fprintf(stderr, "usage: soak [--window [--unpaced]] [--minutes M] [--loops N] [--sample SECONDS] [--data-dir DIR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Limits limits;
    bool window = false, unpaced = false;
    std::optional<fs::path> data_dir;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--window") window = true;
        else if (a == "--unpaced") unpaced = true;
        else if (a == "--minutes" && has_value) limits.minutes = std::atof(argv[++i]);
        else if (a == "--loops" && has_value) limits.loops = std::atoi(argv[++i]);
        else if (a == "--sample" && has_value) limits.sample_seconds = std::atof(argv[++i]);
        else if (a == "--data-dir" && has_value) data_dir = argv[++i];
        else return usage();
    }
    if (limits.minutes <= 0 && limits.loops <= 0) limits.loops = 1;
    if (limits.sample_seconds <= 0) return usage();

    std::optional<fs::path> made;
    if (!data_dir) {
        std::string pattern = (fs::temp_directory_path() / "pitchburst-soak-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return usage();
        made = data_dir = fs::path(pattern);
    }
    pb::set_log_sink([](const std::string&) {});  // the levels' own lines would bury the samples
    int status = 0;
    {
        std::string error;
        pb_host::GameOptions options;
        options.data_dir = *data_dir;
        options.service_history = false;  // as the window plays: nothing prints it
        auto game = pb_host::make_game(options, &error);
        if (!game) {
            std::fprintf(stderr, "soak: %s\n", error.c_str());
            return 2;
        }
        Soak soak(*game, make_plan(*game), limits, stdout);
        if (!game->engine->load_now(pb_host::first_scene(*game->engine), &error)) {
            std::fprintf(stderr, "soak: %s\n", error.c_str());
            return 2;
        }
        const double dt = 1.0 / 60.0;
        if (window) {
#ifdef PB_SOAK_WINDOW
            pb_frontend::WindowOptions window_options;
            window_options.fixed_dt = dt;
            window_options.unpaced = unpaced;
            pb_frontend::GameWindow w(window_options);
            int code = 0;
            if (!w.open(&error, &code)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return code;
            }
            game->engine->set_records_drawn_poses(true);
            pb_frontend::AppContext context;
            context.game = game.get();
            context.screenshot_dir = *data_dir;
            context.step = dt;
            context.last_runs_dir = *data_dir / "replays";
            context.before_frame = [&](pb_host::Host& host, double busy_ms) { return soak.before_frame(host, busy_ms); };
            (void)w.run(context);
#else
            std::fprintf(stderr, "soak: built without the window\n");
            return 2;
#endif
        } else {
            pb_host::Host host(*game, dt, {nullptr, [&] { pb_host::pump_services(*game); }, nullptr});
            host.keep_last_runs(*data_dir / "replays");
            double busy_ms = 0;
            while (soak.before_frame(host, busy_ms)) {
                const auto t = Clock::now();
                host.frame();
                busy_ms = seconds_since(t) * 1000.0;
            }
            game->engine->shut_down();
        }
        status = soak.finish();
    }
    pb::reset_log_sink();
    std::error_code ec;
    if (made) fs::remove_all(*made, ec);
    return status;
}
