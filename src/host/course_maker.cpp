/*
 * Gets courses by seed, keeps them as files and hands their scenes to the engine. A request first
 * tries the kept files, then makes the course on the calling thread, on one background thread or
 * through the send callback, whose result comes back by deliver. Each outcome ends as an entry
 * under the seed that was asked for, guarded by mutex_, and status and course read it from there.
 * play and load_now work only once that entry holds a course. stop ends the background thread and
 * turns later requests into failures.
 */
#include "host/course_maker.h"

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <sstream>
#include <utility>

#include "base/data_dir.h"
#include "base/numbers.h"
#include "base/safe_files.h"
#include "base/store_files.h"
#include "engine/engine.h"
#include "host/state_hash.h"
#include "platform/log.h"

namespace pb_host {

namespace {

constexpr std::string_view course_header = "pitchburst-course 1";
// A course's scene is a few hundred kilobytes; anything far beyond it is not one of ours.
constexpr std::size_t max_kept_bytes = std::size_t{16} << 20;

// Takes 1 to 16 lowercase hex digits, 16 being what fills 64 bits. "ff" gives 15, then 15 * 16 +
// 15 = 255; an uppercase digit is refused.
std::optional<std::uint64_t> parse_hex(std::string_view s) {
    if (s.empty() || s.size() > 16) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return std::nullopt;
        v = v << 4 | static_cast<std::uint64_t>(d);
    }
    return v;
}

// A negative number is refused before the cast, which would otherwise turn -1 into the largest
// 64-bit seed.
std::optional<std::uint64_t> parse_seed(std::string_view s) {
    const auto n = pb_base::parse_integer(s);
    if (!n || *n < 0) return std::nullopt;
    return static_cast<std::uint64_t>(*n);
}

// Seed 7 with ".json" gives "7.json" in the directory. keep_course passes the seed asked for, not
// the one used, so a later request for the same seed finds the files.
std::filesystem::path kept_file(const std::filesystem::path& dir, std::uint64_t seed, const char* ext) {
    return dir / (std::to_string(seed) + ext);
}

std::string label_of(std::uint64_t seed) { return "made course " + std::to_string(seed); }

}  // namespace

// Writes one "key value" pair to a line below the header, the form course_from_parts reads back. A
// key added here must be added there too, since an unknown one makes it refuse the whole course.
std::string course_meta_text(const pb_courses::MadeCourse& course) {
    std::string meta = std::string(course_header) + "\n";
    meta += "version " PB_VERSION "\n";
    meta += "asked " + std::to_string(course.asked) + "\n";
    meta += "seed " + std::to_string(course.seed) + "\n";
    meta += "look " + pb::escape_log_line(course.look) + "\n";
    for (const std::string& s : course.skipped) meta += "skipped " + pb::escape_log_line(s) + "\n";
    meta += "hash " + state_hash_text(course.hash) + "\n";
    return meta;
}

std::optional<pb_courses::MadeCourse> course_from_parts(std::uint64_t asked, std::string_view meta,
                                                        std::string scene_text, std::string script_text,
                                                        std::string* why) {
    auto refuse = [&](const std::string& reason) -> std::optional<pb_courses::MadeCourse> {
        if (why) *why = reason;
        return std::nullopt;
    };
    std::istringstream lines{std::string(meta)};
    std::string line;
    if (!std::getline(lines, line) || line != course_header) return refuse("not a kept course");
    pb_courses::MadeCourse c;
    std::optional<std::uint64_t> asked_there, used, hash;
    std::string version;
    while (std::getline(lines, line)) {
        const auto space = line.find(' ');
        // "seed 42" splits into "seed" and "42" at the first space, so a value may hold spaces
        // itself. A line without a space is all key and has an empty value.
        const std::string key = line.substr(0, space);
        const std::string value = space == std::string::npos ? std::string{} : line.substr(space + 1);
        if (key == "version") version = value;
        else if (key == "asked") asked_there = parse_seed(value);
        else if (key == "seed") used = parse_seed(value);
        else if (key == "hash") hash = parse_hex(value);
        else if (key == "look") c.look = value;
        else if (key == "skipped") c.skipped.push_back(value);
        else return refuse("unknown line \"" + pb::escape_log_line(line) + "\"");
    }
    // These are optionals because 0 is a valid seed and a valid hash; a value that didn't parse
    // counts as missing.
    if (!asked_there || !used || !hash) return refuse("the seeds or the hash are missing");
    // Another version's generator may make another course of the same seed: the day's course
    // must be the one every player of this version gets.
    if (version != PB_VERSION) return refuse("made by version " + (version.empty() ? "unknown" : version) + ", not " PB_VERSION);
    if (*asked_there != asked) return refuse("it is the course of seed " + std::to_string(*asked_there));
    c.asked = asked;
    c.seed = *used;
    c.hash = *hash;
    c.scene_text = std::move(scene_text);
    c.script_text = std::move(script_text);
    // The hash is worked out again from the two texts, so files that don't belong together are
    // refused even when each reads well.
    if (pb_courses::course_hash(c.scene_text, c.script_text) != c.hash)
        return refuse("its scene and solution do not give its hash " + state_hash_text(c.hash));
    return c;
}

std::optional<pb_courses::MadeCourse> read_kept_course(const std::filesystem::path& dir, std::uint64_t seed,
                                                       std::string* why) {
    std::error_code ec;
    const std::filesystem::path meta_file = kept_file(dir, seed, ".course");
    // A course that was never kept returns none and leaves why alone, which lets the caller tell
    // it from one that was refused. symlink_status doesn't follow links, so a link to nowhere
    // still counts as present and goes on to be read.
    if (!std::filesystem::exists(std::filesystem::symlink_status(meta_file, ec))) return std::nullopt;
    std::string reason;
    auto c = course_from_parts(seed, pb_base::read_file_bytes(meta_file, 1 << 20),
                               pb_base::read_file_bytes(kept_file(dir, seed, ".json"), max_kept_bytes),
                               pb_base::read_file_bytes(kept_file(dir, seed, ".txt"), max_kept_bytes), &reason);
    if (!c && why) *why = meta_file.filename().string() + ": " + reason;
    return c;
}

bool keep_course(const std::filesystem::path& dir, const pb_courses::MadeCourse& course, std::string* why) {
    if (!pb_base::make_private_dirs(dir, why)) return false;
    const std::string meta = course_meta_text(course);
    // The .course goes last: until it is in place nothing is kept, and a course half replaced
    // fails its hash and is made again.
    const std::pair<const char*, const std::string*> files[] = {
        {".json", &course.scene_text}, {".txt", &course.script_text}, {".course", &meta}};
    for (const auto& [ext, bytes] : files) {
        const std::filesystem::path file = kept_file(dir, course.asked, ext);
        if (const auto moved = pb_base::move_link_aside(file, why); !moved && why && !why->empty()) return false;
        if (!pb_base::write_whole_file(file, *bytes, why)) return false;
    }
    return true;
}

CourseMaker::CourseMaker(pb_engine::Engine& engine, CourseMakerOptions options)
    : engine_(engine), options_(std::move(options)) {}

CourseMaker::~CourseMaker() { stop(); }

// Safe to call again, as the destructor does after an earlier stop: the queue is then empty and
// the thread no longer joinable.
void CourseMaker::stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        cancel_ = true;
        // Seeds still in the queue will never be made, so they get a final answer here instead of
        // looking unfinished for good.
        for (std::uint64_t seed : waiting_) entries_[seed] = {pb::CourseReadiness::failed, nullptr, "the game is closing"};
        waiting_.clear();
    }
    wake_.notify_all();
    // The join happens outside the lock because the thread takes mutex_ again to store its last
    // entry; holding it here would deadlock.
    if (thread_.joinable()) thread_.join();
}

std::optional<pb_courses::MadeCourse> CourseMaker::kept(std::uint64_t seed) {
    if (!options_.keep_dir) return std::nullopt;
    std::string why;
    auto found = read_kept_course(*options_.keep_dir, seed, &why);
    // Logged only when a reason was given, so a seed with no kept files passes in silence.
    if (!found && !why.empty()) pb::debug_log("Kept course " + std::to_string(seed) + " made again: " + why);
    return found;
}

void CourseMaker::keep(const pb_courses::MadeCourse& course) {
    if (!options_.keep_dir) return;
    std::string why;
    if (!keep_course(*options_.keep_dir, course, &why))
        pb::debug_log("Course " + std::to_string(course.asked) + " not kept: " + why);
}

// Called without mutex_ held, since reading or making a course may take long and status must still
// answer meanwhile.
CourseMaker::Entry CourseMaker::make_entry(std::uint64_t seed) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    auto seconds = [&start] {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.3f s", std::chrono::duration<double>(clock::now() - start).count());
        return std::string(buf);
    };
    if (auto found = kept(seed)) {
        pb::debug_detail("Course " + std::to_string(seed) + " read from the kept courses in " + seconds());
        return {pb::CourseReadiness::ready, std::make_shared<const pb_courses::MadeCourse>(std::move(*found)), {}};
    }
    pb_courses::MakeOptions make_options;
    make_options.threads = options_.threads;
    make_options.cancel = &cancel_;
    std::string why;
    std::optional<pb_courses::MadeCourse> made = options_.make(seed, make_options, &why);
    // Checked before the result is looked at, so a course finished after stop began is neither
    // kept nor reported as made.
    if (cancel_) return {pb::CourseReadiness::failed, nullptr, "cancelled"};
    if (!made) {
        pb::debug_log("Course " + std::to_string(seed) + " not made: " + why);
        return {pb::CourseReadiness::failed, nullptr, why.empty() ? "no course" : why};
    }
    pb::debug_log("Course " + std::to_string(seed) + " made from seed " + std::to_string(made->seed) + " in " +
                     seconds() + ", " + std::to_string(made->skipped.size()) + " seeds passed over");
    // Must come before the return, which moves the course out of made and would leave nothing to
    // write.
    keep(*made);
    return {pb::CourseReadiness::ready, std::make_shared<const pb_courses::MadeCourse>(std::move(*made)), {}};
}

void CourseMaker::request(std::uint64_t seed) {
    {
        const std::lock_guard lock(mutex_);
        const auto it = entries_.find(seed);
        // A course that is ready or under way is not asked for twice; a failed one falls through
        // and is tried again.
        if (it != entries_.end() && it->second.readiness != pb::CourseReadiness::failed) return;
        if (stopping_ || !options_.refusal.empty() || (!options_.make && !options_.send)) {
            entries_[seed] = {pb::CourseReadiness::failed, nullptr,
                              stopping_ ? "the game is closing"
                              : !options_.refusal.empty() ? options_.refusal : "courses are not made here"};
            return;
        }
        // Replaces a failed entry too, so its old reason doesn't outlive the new attempt.
        entries_[seed] = {};
        if (options_.background && !options_.send) {
            waiting_.push_back(seed);
            // The thread starts with the first seed that needs it and then serves the whole queue.
            // After stop no request gets this far, so none can start another.
            if (!thread_.joinable()) thread_ = std::thread([this] { run_thread(); });
        }
    }
    // With send set, the background option has no effect. The lock is already released here, which
    // deliver needs because it takes mutex_ itself.
    if (options_.send) {
        // Read here, since the page's files are in memory; the making goes to the worker.
        if (auto found = kept(seed)) {
            const std::lock_guard lock(mutex_);
            entries_[seed] = {pb::CourseReadiness::ready, std::make_shared<const pb_courses::MadeCourse>(std::move(*found)), {}};
            return;
        }
        // A send that returns false will bring no result, so the failure is recorded at once.
        if (!options_.send(seed)) deliver(seed, std::nullopt, "this browser cannot make courses");
        return;
    }
    if (options_.background) {
        wake_.notify_one();
        return;
    }
    // With neither send nor background the caller waits, and the entry is final when request
    // returns.
    Entry made = make_entry(seed);
    const std::lock_guard lock(mutex_);
    entries_[seed] = std::move(made);
}

bool CourseMaker::made_in_background() const {
    return options_.refusal.empty() && ((options_.background && options_.make) || options_.send);
}

void CourseMaker::run_thread() {
#ifdef __linux__
    // A course asked for ahead of the player is made while a level may be running: the frame's
    // threads come first (on Linux a nice value is the thread's own).
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
    std::unique_lock lock(mutex_);
    for (;;) {
        // The condition is tested before the first sleep and after each wake, so a seed queued
        // before the thread got here isn't missed and a stray wake does no harm.
        wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        // stop has already failed and cleared the queue, so leaving here abandons no seed.
        if (stopping_) return;
        const std::uint64_t seed = waiting_.front();
        waiting_.pop_front();
        // The lock is given up while the course is made, so other threads can queue seeds and read
        // entries. It is taken back for the store and for the next wait.
        lock.unlock();
        Entry made = make_entry(seed);
        lock.lock();
        entries_[seed] = std::move(made);
    }
}

// Stores a result that was made elsewhere. The files are written before mutex_ is taken, so a slow
// disk doesn't hold up status.
void CourseMaker::deliver(std::uint64_t seed, std::optional<pb_courses::MadeCourse> made, const std::string& why) {
    Entry e{pb::CourseReadiness::failed, nullptr, why.empty() ? "no course" : why};
    if (made) {
        keep(*made);
        e = {pb::CourseReadiness::ready, std::make_shared<const pb_courses::MadeCourse>(std::move(*made)), {}};
    }
    const std::lock_guard lock(mutex_);
    entries_[seed] = std::move(e);
}

pb::CourseStatus CourseMaker::status(std::uint64_t seed) const {
    const std::lock_guard lock(mutex_);
    const auto it = entries_.find(seed);
    if (it == entries_.end()) return {pb::CourseReadiness::none, seed, {}, {}};
    const Entry& e = it->second;
    // A ready course reports the seed it was really made from, which may differ from the one asked
    // for; the other answers repeat the seed asked for.
    if (e.course) return {e.readiness, e.course->seed, e.course->look, {}};
    return {e.readiness, seed, {}, e.why};
}

// Returns shared ownership, so the caller's course stays alive even if the entry is replaced
// afterwards.
std::shared_ptr<const pb_courses::MadeCourse> CourseMaker::course(std::uint64_t seed) const {
    const std::lock_guard lock(mutex_);
    const auto it = entries_.find(seed);
    return it == entries_.end() ? nullptr : it->second.course;
}

// The engine must have the scene text before made_course_scene is loaded, so both loaders call
// this first. playing_ holds the seed asked for, the one that course and status are looked up by.
void CourseMaker::hand_to_engine(const pb_courses::MadeCourse& course) {
    engine_.set_made_course_scene(course.scene_text, label_of(course.asked));
    playing_ = course.asked;
}

bool CourseMaker::play(std::uint64_t seed) {
    const auto made = course(seed);
    if (!made) return false;
    hand_to_engine(*made);
    engine_.load_scene(pb::made_course_scene);
    play_time_ = std::chrono::steady_clock::now();
    return true;
}

bool CourseMaker::load_now(std::uint64_t seed, std::string* error) {
    const auto made = course(seed);
    if (!made) {
        // The reason comes from a second look under the lock. A seed that was never requested has
        // none, and the message then ends at "is not made".
        const pb::CourseStatus s = status(seed);
        if (error) *error = "the course of seed " + std::to_string(seed) + " is not made" + (s.why.empty() ? "" : ": " + s.why);
        return false;
    }
    hand_to_engine(*made);
    return engine_.load_now(pb::made_course_scene, error);
}

std::uint64_t CourseMaker::playing() const { return playing_; }

std::optional<std::chrono::steady_clock::time_point> CourseMaker::take_play_time() {
    // Reading the time also clears it, so each play is reported once; load_now sets none.
    return std::exchange(play_time_, std::nullopt);
}

}  // namespace pb_host
