// Kill harness for the saved game: a child is killed with SIGKILL at a random moment while it writes
// values, or while it recovers a damaged store; the parent then opens the store as the next start
// would and counts what was lost. Prints the figures; exits non-zero when anything was lost.
//
//   build/release/bench/store_kill_bench [trials per phase, default 200]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/pref_store.h"
#include "platform/log.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using pb_engine::SqlitePrefStore;

struct Dir {
    fs::path path;
    Dir() {
        std::string pattern = (fs::temp_directory_path() / "pb-kill-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::exit(2);
        path = pattern;
    }
    ~Dir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void quiet() { pb::set_log_sink([](const std::string&) {}); }

// Writes key_<i> = i for ever, telling the parent through `ack` each write the store saved.
[[noreturn]] void writer(const fs::path& dir, int ack) {
    quiet();
    auto store = SqlitePrefStore::open(dir, nullptr);
    const std::int32_t ready = -1;  // the kills fall among the writes, not in the opening
    if (::write(ack, &ready, sizeof ready) != static_cast<ssize_t>(sizeof ready)) ::_exit(4);
    for (std::int32_t i = 0;; ++i) {
        store->set_int("key_" + std::to_string(i % 500), i);
        store->set_int("last", i);
        if (!store->all_saved()) ::_exit(3);
        if (::write(ack, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) ::_exit(4);
    }
}

struct Figures {
    int trials = 0, killed_mid_run = 0;
    long lost = 0;
    std::vector<double> notes;  // per-phase timings, ms
};

Figures kill_during_writes(int trials, std::minstd_rand& random) {
    Figures f;
    for (int t = 0; t < trials; ++t) {
        Dir dir;
        int fds[2];
        if (::pipe(fds) != 0) std::exit(2);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            writer(dir.path, fds[1]);
        }
        ::close(fds[1]);
        std::int32_t acked = -2, value = 0;
        if (::read(fds[0], &acked, sizeof acked) != static_cast<ssize_t>(sizeof acked)) std::exit(2);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 200000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        f.killed_mid_run += WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? 1 : 0;
        while (::read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) acked = value;
        ::close(fds[0]);

        auto store = SqlitePrefStore::open(dir.path, nullptr);
        // Every acknowledged write is there: "last" at least the last acknowledged, and each key
        // holds its last acknowledged value or the one write after it.
        if (store->get_int("last", -1) < acked) ++f.lost;
        for (std::int32_t k = 0; k < 500 && k <= acked; ++k) {
            const std::int32_t expected = acked - ((acked - k) % 500 + 500) % 500;
            const std::int32_t got = store->get_int("key_" + std::to_string(k), -1);
            if (got != expected && got != expected + 500) ++f.lost;
        }
        f.notes.push_back(static_cast<double>(acked + 1));
        ++f.trials;
    }
    return f;
}

std::string bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Figures kill_during_recovery(int trials, std::minstd_rand& random) {
    Figures f;
    Dir source;
    std::map<std::string, std::int32_t> originals;
    {
        quiet();
        auto store = SqlitePrefStore::open(source.path, nullptr);
        for (int i = 0; i < 300; ++i) {
            originals["key_" + std::to_string(i)] = i * 31 + 7;
            store->set_int("key_" + std::to_string(i), i * 31 + 7);
        }
    }
    std::string damaged = bytes_of(source.path / "prefs.sqlite");
    for (std::size_t i = 0; i < 100; ++i) damaged[i] = static_cast<char>(0xa5 ^ i);  // the header
    auto prepare = [&](const fs::path& dir) {
        std::ofstream(dir / "prefs.sqlite", std::ios::binary) << damaged;
    };
    // How long a whole recovery takes here: the kills fall within one and a half of it.
    std::vector<double> full;
    for (int i = 0; i < 5; ++i) {
        Dir dir;
        prepare(dir.path);
        const auto start = Clock::now();
        SqlitePrefStore::open(dir.path, nullptr).reset();
        full.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    const double window_us = median(full) * 1500;
    f.notes.push_back(median(full));
    int resumed = 0;
    for (int t = 0; t < trials; ++t) {
        Dir dir;
        prepare(dir.path);
        const pid_t pid = ::fork();
        if (pid == 0) {
            quiet();
            SqlitePrefStore::open(dir.path, nullptr).reset();
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(random() % static_cast<unsigned>(window_us + 1))));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        f.killed_mid_run += WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? 1 : 0;
        std::string notice;
        auto store = SqlitePrefStore::open(dir.path, &notice);
        if (notice.find("finished its recovery") != std::string::npos) ++resumed;
        for (const auto& [key, value] : originals)
            if (store->get_int(key, value + 1) != value) ++f.lost;
        store.reset();
        std::string again;
        SqlitePrefStore::open(dir.path, &again).reset();
        if (!again.empty()) ++f.lost;  // a third start must have nothing left to say
        ++f.trials;
    }
    f.notes.push_back(resumed);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    std::minstd_rand random(static_cast<unsigned>(::getpid()));
    const Figures writes = kill_during_writes(trials, random);
    std::printf("kill during writes:   %d trials, %d killed mid-run, median %.0f writes acknowledged before the kill, "
                "%ld acknowledged writes lost\n",
                writes.trials, writes.killed_mid_run, median(writes.notes), writes.lost);
    const Figures recovery = kill_during_recovery(trials, random);
    std::printf("kill during recovery: %d trials, %d killed mid-run (a recovery takes %.1f ms), %d finished from the "
                "kept copy on the next start, %ld recovered values lost\n",
                recovery.trials, recovery.killed_mid_run, recovery.notes[0], static_cast<int>(recovery.notes[1]),
                recovery.lost);
    return writes.lost == 0 && recovery.lost == 0 ? 0 : 1;
}
