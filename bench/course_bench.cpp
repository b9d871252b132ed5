// Making and proving courses from seeds, as the daily course does: per seed the time make_course
// takes on one core (the asked seed and any it passes over), the share of seeds whose own course
// passes, the seeds passed over, and the peak memory of a process making them.
//
//   course_bench [--first S] [--count N] [--processes P] [--threads T] [--tries K] [--seconds L]
//                [--keep DIR]
//
// With --keep each made course is kept in DIR as the game keeps it (ASKED.json, ASKED.txt and
// ASKED.course), for the runner to play (`pitchburst-sim --file DIR/ASKED.json --script DIR/ASKED.txt`).
// With --seconds no process starts a seed after L seconds: the summary is of the seeds made by then.
// P processes (forked before anything runs, so each is one core's worth with T = 1) take every
// P-th seed; the first process reports for all of them. Each seed prints a line; the summary says
// the median, p99 and worst time, the pass rate and the peak resident set of any one process.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/course_maker.h"
#include "host/courses/course_making.h"
#include "platform/log.h"

namespace {

struct Options {
    std::uint64_t first = 1;
    int count = 20;
    int processes = 1;
    int threads = 1;
    int tries = pb_courses::MakeOptions{}.tries;  // as the game makes them
    double seconds = 0;  // 0: no limit
    std::string keep;    // a directory for the made courses' files, or none
};

struct SeedLine {
    std::uint64_t asked = 0, seed = 0;
    double ms = 0;
    int made = 0, skipped = 0;
    unsigned long long hash = 0;
    long maxrss_kb = 0;
};

long maxrss_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

SeedLine make_one(std::uint64_t seed, const Options& o) {
    SeedLine l;
    l.asked = seed;
    const auto start = std::chrono::steady_clock::now();
    std::string why;
    const auto made = pb_courses::make_course(seed, pb_courses::MakeOptions{o.threads, o.tries, nullptr}, &why);
    l.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (made) {
        l.made = 1;
        l.seed = made->seed;
        l.skipped = static_cast<int>(made->skipped.size());
        l.hash = made->hash;
        if (!o.keep.empty() && !pb_host::keep_course(o.keep, *made, &why)) {
            std::fprintf(stderr, "course_bench: cannot keep seed %llu's course in %s: %s\n",
                         static_cast<unsigned long long>(seed), o.keep.c_str(), why.c_str());
            _exit(4);
        }
    } else {
        l.skipped = o.tries;
    }
    l.maxrss_kb = maxrss_kb();
    return l;
}

void child(int index, int out, const Options& o) {
    pb::set_log_sink([](const std::string&) {});
    const auto start = std::chrono::steady_clock::now();
    for (int i = index; i < o.count; i += o.processes) {
        if (o.seconds > 0 && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > o.seconds)
            break;
        const SeedLine l = make_one(o.first + static_cast<std::uint64_t>(i), o);
        char buf[256];
        const int n = std::snprintf(buf, sizeof buf, "%llu %llu %.3f %d %d %llu %ld\n",
                                    static_cast<unsigned long long>(l.asked), static_cast<unsigned long long>(l.seed),
                                    l.ms, l.made, l.skipped, l.hash, l.maxrss_kb);
        if (write(out, buf, static_cast<std::size_t>(n)) != n) _exit(3);
    }
}

double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t at = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(at, v.size() - 1)];
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--keep") {
            o.keep = argv[i + 1];
            continue;
        }
        const long long v = std::atoll(argv[i + 1]);
        if (flag == "--first") o.first = static_cast<std::uint64_t>(v);
        else if (flag == "--count") o.count = static_cast<int>(v);
        else if (flag == "--processes") o.processes = static_cast<int>(std::clamp(v, 1LL, 64LL));
        else if (flag == "--threads") o.threads = static_cast<int>(std::clamp(v, 1LL, 16LL));
        else if (flag == "--tries") o.tries = static_cast<int>(std::clamp(v, 1LL, 100LL));
        else if (flag == "--seconds") o.seconds = std::atof(argv[i + 1]);
        else return false;
    }
    return argc % 2 == 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: %s [--first S] [--count N] [--processes P] [--threads T] [--tries K] [--seconds L] [--keep DIR]\n",
                     argv[0]);
        return 2;
    }
    int fds[2];
    if (pipe(fds) != 0) return 1;
    std::vector<pid_t> children;
    for (int p = 0; p < o.processes; ++p) {
        const pid_t pid = fork();
        if (pid < 0) return 1;
        if (pid == 0) {
            close(fds[0]);
            child(p, fds[1], o);
            _exit(0);
        }
        children.push_back(pid);
    }
    close(fds[1]);
    std::FILE* in = fdopen(fds[0], "r");
    std::vector<SeedLine> lines;
    char buf[256];
    while (in && std::fgets(buf, sizeof buf, in)) {
        SeedLine l;
        unsigned long long asked = 0, seed = 0;
        if (std::sscanf(buf, "%llu %llu %lf %d %d %llu %ld", &asked, &seed, &l.ms, &l.made, &l.skipped, &l.hash,
                        &l.maxrss_kb) != 7)
            continue;
        l.asked = asked;
        l.seed = seed;
        if (l.made)
            std::printf("seed %llu: course of seed %llu (%d passed over), %.0f ms, hash %016llx\n", asked, seed,
                        l.skipped, l.ms, l.hash);
        else
            std::printf("seed %llu: no course in %d seeds, %.0f ms\n", asked, l.skipped, l.ms);
        std::fflush(stdout);
        lines.push_back(l);
    }
    int failed = 0;
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    }
    std::vector<double> ms;
    int made = 0, own = 0, skipped = 0;
    long rss = 0;
    for (const SeedLine& l : lines) {
        ms.push_back(l.ms);
        made += l.made;
        own += l.made && l.skipped == 0 ? 1 : 0;
        skipped += l.skipped;
        rss = std::max(rss, l.maxrss_kb);
    }
    const double n = lines.empty() ? 1 : static_cast<double>(lines.size());
    std::printf("%zu seeds from %llu, %d process(es) of %d thread(s): median %.0f ms, p99 %.0f ms, worst %.0f ms\n",
                lines.size(), static_cast<unsigned long long>(o.first), o.processes, o.threads, quantile(ms, 0.5),
                quantile(ms, 0.99), quantile(ms, 1.0));
    std::printf("made %d (%.1f%%); own course passed %d (%.1f%%); seeds passed over %d; peak memory %.1f MiB\n", made,
                100.0 * made / n, own, 100.0 * own / n, skipped, static_cast<double>(rss) / 1024.0);
    if (failed) std::printf("%d process(es) failed\n", failed);
    return failed || (o.seconds <= 0 && static_cast<int>(lines.size()) != o.count) ? 1 : 0;
}
