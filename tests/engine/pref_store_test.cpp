/*
 * Tests the preference store, the data directory lock and the default data path against real
 * files, each test working in its own temporary directory. Most store tests follow one cycle:
 * write values, close the store, change something on disk or in the process, then open again and
 * compare both the values and the notice that open returns. Damage is made by editing the bytes of
 * a closed database file, so helpers that know a little of SQLite's page layout find the bytes to
 * hit and count the rows that are gone. Tests that need a kill, another user or a file size limit
 * fork a child, since those changes must not touch the test process. Such a child reports through
 * a pipe and its exit status, because its own test assertions would not reach the parent.
 */
#include "engine/pref_store.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "support/test_support.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/log.h"

namespace {

using pb_test::TempDir;

namespace fs = std::filesystem;
using pb_base::DataDirLock;
using pb_engine::SqlitePrefStore;
using Values = std::map<std::string, std::int32_t>;

// The ids a child takes on when the tests run as root. The temporary directory is given to the
// same ids first, so that the child can still create files in it.
constexpr uid_t nobody_uid = 65534;
constexpr gid_t nobody_gid = 65534;
// Must differ from 0 and 1, which a child uses for passed and failed.
constexpr int skip_exit_code = 77;


// Collects the log while alive.
class LogCapture {
public:
    // The sink holds a pointer to this object, so the object must stay where it is; that is why
    // copying is deleted below.
    LogCapture() {
        pb::set_log_sink([this](const std::string& line) { lines.push_back(line); });
    }
    // The destructor body runs before the members are destroyed, so the sink is gone before the
    // vector it appends to.
    ~LogCapture() { pb::reset_log_sink(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::vector<std::string> lines;
};

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the content of an existing file but keeps its mode and owner. The stream closes on
// return, so the bytes can be read back at once.
void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Overwrites [offset, offset + size) with noise that never starts like a page of rows.
void smash(const fs::path& path, std::size_t offset, std::size_t size) {
    // Works on a copy in memory and writes the whole file back, so no store may have the file
    // open. If the range does not fit, the assertion leaves this function with the file unchanged,
    // and the caller goes on with a recorded failure.
    std::string bytes = read_bytes(path);
    ASSERT_LE(offset + size, bytes.size());
    // The fixed seed gives the same damage in every run.
    std::minstd_rand noise(12345);
    for (std::size_t i = 0; i < size; ++i) bytes[offset + i] = static_cast<char>(noise() & 0xff);
    // The first byte of a b-tree page is its type, and 0x0d marks a page of table rows. Forcing
    // another value here keeps random noise from passing as such a page. At offset 0 it also
    // breaks the signature that a SQLite file starts with.
    bytes[offset] = static_cast<char>(0xa5);
    write_bytes(path, bytes);
}

// Keys start at key_1000 so that they all have eight characters, which the byte offsets used for
// damage rely on. The salt shifts each value, so two sets with different salts share keys but no
// key has the same value in both. With salt 5, key_1002 is 2 * 7919 + 5 = 15843.
Values numbered_values(int count, int salt) {
    Values values;
    for (int i = 0; i < count; ++i) values["key_" + std::to_string(1000 + i)] = i * 7919 + salt;
    return values;
}

// The store is closed on return. Callers depend on that: they read and damage the main file
// directly, so the rows must have moved there from the write-ahead log.
void store_values(const fs::path& dir, const Values& values) {
    std::string notice;
    auto store = SqlitePrefStore::open(dir, &notice);
    ASSERT_EQ(notice, "");
    for (const auto& [key, value] : values) store->set_int(key, value);
}

std::vector<fs::path> files_starting_with(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        // A match at position 0 is the only one accepted, so the prefix elsewhere in a name does
        // not count.
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    }
    // Directory order is unspecified. Sorted, a kept database comes before its own "-wal"
    // companion, because a name sorts before any longer name that begins with it; callers use this
    // to take the front entry.
    std::sort(found.begin(), found.end());
    return found;
}

// ---- child processes ---------------------------------------------------------------------------

struct ChildResult {
    // The raw status from waitpid, to be read with WIFEXITED and its relatives, or -1 if no pipe
    // could be made.
    int status = 0;
    std::string failures;  // one line per failed check
};

// Runs `body` in a forked child, which reports failed checks as text and skips with exit code 77.
template <class Body>
ChildResult run_in_child(Body body) {
    int fds[2];
    if (::pipe(fds) != 0) return {-1, "pipe failed"};
    const pid_t pid = ::fork();
    // The child leaves through _exit and never returns from this function. Returning would run the
    // rest of the test suite a second time, and a normal exit would flush buffers copied from the
    // parent.
    if (pid == 0) {
        ::close(fds[0]);
        std::string failures;
        int code = 0;
        // An exception becomes a failure line here; let through, it would unwind into the child's
        // copy of the test runner.
        try {
            code = body(failures);
        } catch (const std::exception& e) {
            failures += std::string("exception: ") + e.what() + "\n";
        }
        // One write may take just part of the text, so the loop continues from what was accepted.
        // If writing fails, the text is cut short, but the exit code is still 1 because the
        // failures string is not empty.
        for (std::size_t done = 0; done < failures.size();) {
            const ssize_t n = ::write(fds[1], failures.data() + done, failures.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(failures.empty() ? code : 1);
    }
    ::close(fds[1]);
    ChildResult result;
    char buffer[4096];
    ssize_t n = 0;
    // Ends at end of file, which comes once the child exits, as the parent has closed its own
    // write end. Reading must come before waiting: a child with more text than the pipe holds
    // would block in write while the parent blocked in waitpid.
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) result.failures.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    // A signal can interrupt the wait before the child is reaped, so the call is repeated for that
    // error.
    while (::waitpid(pid, &result.status, 0) < 0 && errno == EINTR) {
    }
    return result;
}

// Records a failed check as one line of text and goes on, so that one run of a child can report
// several. The do/while wrapper makes it a single statement that fits an unbraced loop body, and
// the message expression is evaluated only when the check fails.
#define PB_CHECK(failures, condition, what)                                          \
    do {                                                                             \
        if (!(condition)) (failures) += std::string(what) + " [" #condition "]\n"; \
    } while (false)

// ---- values ------------------------------------------------------------------------------------

TEST(PrefStore, ValuesSurviveReopen) {
    // Keys must be compared byte for byte: no case folding, no accent folding and no stop at a
    // NUL. The key with a NUL is built with its length, 3 + 1 + 6 = 10, since without it the
    // string would end at the NUL and collide with the plain "nul" below.
    const Values values = {
        {"top_seçimi", 3},
        {"Top_seçimi", 4},         // differs only in case
        {"TOP_SEÇİMİ", 5},         // Turkish capitals
        {"kıs", 6},                // dotless i ...
        {"kis", 7},                // ... is another letter
        {"coins", INT32_MAX},
        {"Coins", INT32_MIN},
        {"zero", 0},
        {"minus_one", -1},
        {"", 42},
        {std::string("nul\0inside", 10), 8},
        {"nul", 9},
    };
    TempDir tmp;
    const fs::path dir = tmp.path() / "data";
    {
        // Starting from a text that open would not produce proves that open clears the notice
        // rather than leaving it alone.
        std::string notice = "unset";
        auto store = SqlitePrefStore::open(dir, &notice);
        EXPECT_EQ(notice, "");
        // Makes the loop below update an existing row for this key, while the others are inserted.
        store->set_int("coins", 1);  // overwritten below
        for (const auto& [key, value] : values) store->set_int(key, value);
        for (const auto& [key, value] : values) EXPECT_EQ(store->get_int(key), value) << key;
        EXPECT_TRUE(store->all_saved());
    }
    std::string notice = "unset";
    // The first store went out of scope with the block above, so these values can come only from
    // disk.
    auto store = SqlitePrefStore::open(dir, &notice);
    EXPECT_EQ(notice, "");
    for (const auto& [key, value] : values) {
        EXPECT_TRUE(store->has_key(key)) << key;
        // 777 is none of the stored values, so a lost key cannot pass by returning the default.
        EXPECT_EQ(store->get_int(key, 777), value) << key;
    }
    // Near misses of stored keys: a c without its cedilla, capitals with undotted I, and a
    // trailing space. Finding one would mean that keys are normalized somewhere.
    for (const char* absent : {"top_secimi", "TOP_SEÇIMI", "coins "}) EXPECT_FALSE(store->has_key(absent)) << absent;
}

TEST(PrefStore, AbsentKeyReadsZeroOrTheDefault) {
    TempDir tmp;
    // The notice is optional; a null pointer is accepted.
    auto store = SqlitePrefStore::open(tmp.path(), nullptr);
    store->set_int("present", 0);
    struct Case {
        const char* key;
        std::int32_t fallback;
        std::int32_t expected;
    };
    // The key is passed with several defaults, including the smallest integer, so no number can
    // serve as a hidden mark for absence.
    const Case cases[] = {
        {"absent", 5, 5},
        {"absent", -1, -1},
        {"absent", INT32_MIN, INT32_MIN},
        {"present", 5, 0},  // a stored 0 is a value, not absence
        {"Present", 5, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store->get_int(c.key, c.fallback), c.expected) << c.key << " / " << c.fallback;
    }
    // Without a second argument the default is 0, so a stored 0 and an absent key read alike;
    // has_key tells them apart.
    EXPECT_EQ(store->get_int("absent"), 0);
    EXPECT_FALSE(store->has_key("absent"));
    EXPECT_TRUE(store->has_key("present"));
}

TEST(PrefStore, CreatesPrivateFilesAndOpensQuietly) {
    TempDir tmp;
    // Neither of the two levels exists yet, so open has to create both.
    const fs::path dir = tmp.path() / "nested" / "data";
    LogCapture log;
    std::string notice = "unset";
    auto store = SqlitePrefStore::open(dir, &notice);
    // A write is needed before the checks below, so that the write-ahead log exists and its mode
    // can be tested.
    store->set_int("a", 1);
    EXPECT_EQ(notice, "");
    EXPECT_TRUE(log.lines.empty());
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    // The mask drops the file type bits but keeps setuid, setgid and sticky, so none of those may
    // be set either.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    for (const char* name : {"prefs.sqlite", "prefs.sqlite-wal"}) {
        ASSERT_EQ(::stat((dir / name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
    }
    EXPECT_EQ(store->database_path(), dir / "prefs.sqlite");
}

// ---- a killed writer ---------------------------------------------------------------------------

TEST(PrefStore, KilledWriterKeepsEveryReportedWrite) {
    TempDir tmp;
    const fs::path dir = tmp.path() / "data";
    // Parent and child compute the value from the index alone, so the parent knows what each row
    // must hold without being sent it.
    auto expected = [](std::int32_t i) { return i * 3 + 1; };
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        auto store = SqlitePrefStore::open(dir, nullptr);
        // The count is far more than can be written before the kill, so the loop is not expected
        // to end by itself.
        for (std::int32_t i = 0; i < 1'000'000; ++i) {
            store->set_int("run_" + std::to_string(i), expected(i));
            store->set_int("last", i);
            // Sent after both set_int calls have returned, so an index in the pipe claims that its
            // write is done. Four bytes go into a pipe whole or not at all, so the kill cannot
            // leave half an index behind.
            if (::write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) ::_exit(2);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string received;
    bool killed = false;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        received.append(buffer, static_cast<std::size_t>(n));
        // 300 indexes are 1200 bytes. SIGKILL cannot be caught, so the store gets no chance to
        // flush or close.
        if (!killed && received.size() >= 300 * sizeof(std::int32_t)) {
            ::kill(pid, SIGKILL);
            killed = true;  // go on reading: reports written before the kill are still in the pipe
        }
    }
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Any other end, such as an exception or a failed pipe write, would not test a kill and must
    // not count as a pass.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer was not killed mid-run";
    const std::size_t reports = received.size() / sizeof(std::int32_t);
    ASSERT_GE(reports, 300u);
    std::int32_t last_reported = -1;
    // Copied out because a char buffer need not be aligned for an integer.
    std::memcpy(&last_reported, received.data() + (reports - 1) * sizeof(std::int32_t), sizeof last_reported);
    // The indexes count up from 0, so 300 reports must end with 299; anything else means that the
    // stream was damaged or out of step.
    ASSERT_EQ(static_cast<std::size_t>(last_reported), reports - 1);

    auto store = SqlitePrefStore::open(dir, nullptr);
    int missing = 0;
    for (std::int32_t i = 0; i <= last_reported; ++i) {
        // Each wrong row is counted, but only the first five are printed, to keep a total loss
        // readable.
        if (store->get_int("run_" + std::to_string(i), -1) != expected(i) && ++missing <= 5) {
            ADD_FAILURE() << "reported write " << i << " was lost";
        }
    }
    EXPECT_EQ(missing, 0);
    // The write in flight at the kill may or may not have landed; nothing after it can have.
    const std::int32_t last = store->get_int("last", -1);
    // With 299 as the last report, "last" is 299 if the kill came before the next update and 300
    // if it came between that update and its report.
    EXPECT_TRUE(last == last_reported || last == last_reported + 1) << last << " vs " << last_reported;
    // Row 301 is begun only after 300 has been reported, so it cannot exist when 299 was the last
    // report.
    EXPECT_FALSE(store->has_key("run_" + std::to_string(last_reported + 2)));
}

// ---- damaged files -----------------------------------------------------------------------------

struct Damage {
    // The last value written for each key. A case whose file holds nothing to recover leaves this
    // empty, and the test then expects a count of 0.
    Values originals;
    std::size_t lost = 0;  // how many of the originals cannot come back
};

// Each function creates the directory, leaves a damaged store in it with nothing holding it open,
// and returns what recovery should find. The functions capture nothing, so they fit a plain
// function pointer.
struct DamageCase {
    const char* name;
    Damage (*make)(const fs::path& dir);
};

// Two bytes at offset 16 of the file header, high byte first: 0x10 0x00 is 4096. Call it on bytes
// read before the header is overwritten. The casts keep bytes above 0x7f from turning negative.
std::uint32_t page_size_of(const std::string& bytes) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[16])) << 8) |
           static_cast<unsigned char>(bytes[17]);
}

// Where `key` sits in a page of table rows (type 0x0d), not in the key's index entry.
std::size_t in_table_page(const std::string& bytes, const std::string& key) {
    const std::uint32_t page = page_size_of(bytes);
    // A key's text is stored twice, in its row and in the index behind the primary key, so the
    // search goes on until a hit lies in a page of rows.
    for (std::size_t at = bytes.find(key); at != std::string::npos; at = bytes.find(key, at + 1)) {
        // The integer division rounds down to the start of the page: with pages of 4096, position
        // 9000 belongs to the page at 8192.
        if (static_cast<unsigned char>(bytes[at / page * page]) == 0x0d) return at;
    }
    // The recorded failure makes the calling test fail, so the 0 returned is no real position.
    ADD_FAILURE() << key << " is in no page of rows";
    return 0;
}

const DamageCase damage_cases[] = {
    {"header_overwritten",
     [](const fs::path& dir) {
         Damage d{numbered_values(40, 1), 0};
         store_values(dir, d.originals);
         // The first 100 bytes are the file header. The schema and the rows after it are
         // untouched, so all 40 values must come back.
         smash(dir / "prefs.sqlite", 0, 100);
         return d;
     }},
    {"schema_page_overwritten",
     [](const fs::path& dir) {
         Damage d{numbered_values(40, 2), 0};
         store_values(dir, d.originals);
         const std::uint32_t page = page_size_of(read_bytes(dir / "prefs.sqlite"));
         // The rest of the first page holds the schema, so the table's definition is lost while
         // its rows on later pages survive. With pages of 4096 this overwrites 3996 bytes,
         // beginning with that page's type byte.
         smash(dir / "prefs.sqlite", 100, page - 100);
         return d;
     }},
    {"one_page_of_rows_overwritten",
     [](const fs::path& dir) {
         // Enough rows to fill several pages, so that losing one page still leaves neighbours to
         // recover.
         Damage d{numbered_values(600, 3), 0};
         store_values(dir, d.originals);
         const std::string bytes = read_bytes(dir / "prefs.sqlite");
         const std::uint32_t page = page_size_of(bytes);
         std::vector<std::size_t> leaves;  // table leaf pages (type 0x0d) after the schema page
         for (std::size_t offset = page; offset + page <= bytes.size(); offset += page) {
             if (static_cast<unsigned char>(bytes[offset]) == 0x0d) leaves.push_back(offset);
         }
         // With a single page of rows the case would turn into a total loss. It uses ADD_FAILURE
         // because a fatal assertion cannot leave a function that returns a value.
         if (leaves.size() < 2) {
             ADD_FAILURE() << "expected rows on several pages";
             return d;
         }
         // A page from the middle, so that recovery has to pass over the hole and go on: of five
         // pages, the third.
         const std::size_t victim = leaves[leaves.size() / 2];
         // Bytes 3 and 4 of a page hold its number of cells, high byte first, and in a page of
         // rows each cell is one row. 0x00 0x96 would mean 150 lost values. It must be read before
         // the page is overwritten.
         d.lost = (static_cast<std::size_t>(static_cast<unsigned char>(bytes[victim + 3])) << 8) |
                  static_cast<unsigned char>(bytes[victim + 4]);
         smash(dir / "prefs.sqlite", victim, page);
         return d;
     }},
    {"header_overwritten_with_newer_values_in_the_log",
     [](const fs::path& dir) {
         // A copy taken while the game runs, as after a crash: the newest values exist only in
         // the -wal file, the main file still holds older ones.
         TempDir running;
         // The first store closes here, which puts the older values into the main file.
         store_values(running.path(), numbered_values(40, 4));
         // Same keys as above, each value higher by one, so a recovery that used the main file
         // alone would return wrong values rather than none.
         Damage d{numbered_values(40, 5), 0};
         {
             auto store = SqlitePrefStore::open(running.path(), nullptr);
             for (const auto& [key, value] : d.originals) store->set_int(key, value);
             fs::create_directories(dir);
             // The copy has to be made while the store is open; closing it would move the log into
             // the main file and leave nothing special to test.
             for (const char* name : {"prefs.sqlite", "prefs.sqlite-wal"}) {
                 write_bytes(dir / name, read_bytes(running.path() / name));
             }
         }
         smash(dir / "prefs.sqlite", 0, 100);
         return d;
     }},
    {"all_bytes_overwritten",
     [](const fs::path& dir) {
         Damage d{numbered_values(40, 6), 0};
         store_values(dir, d.originals);
         smash(dir / "prefs.sqlite", 0, fs::file_size(dir / "prefs.sqlite"));
         // No row is left anywhere, but the store must still open, keep the file aside and report
         // 0 recovered values.
         d.lost = d.originals.size();
         return d;
     }},
    {"not_a_database",
     [](const fs::path& dir) {
         fs::create_directories(dir);
         write_bytes(dir / "prefs.sqlite", "coins=12\nlevel=3\n");
         // The text looks like settings but contains no rows, so nothing is expected back.
         return Damage{};
     }},
    {"empty_file",
     [](const fs::path& dir) {
         // SQLite itself takes a file of zero length for a new database, so the store has to
         // notice this damage on its own. The ten values are left out of the result because none
         // of their bytes remain.
         store_values(dir, numbered_values(10, 7));
         write_bytes(dir / "prefs.sqlite", "");
         return Damage{};
     }},
    {"truncated_to_half",
     [](const fs::path& dir) {
         Damage d{numbered_values(600, 8), 0};
         store_values(dir, d.originals);
         const std::string bytes = read_bytes(dir / "prefs.sqlite");
         const std::uint32_t page = page_size_of(bytes);
         // Half of the whole pages, rounded down: a file of 11 pages of 4096 bytes is cut at 5 *
         // 4096 = 20480. Cutting on a page boundary means no page is split, so counting lost rows
         // by page is exact.
         const std::size_t cut = bytes.size() / page / 2 * page;
         // Adds up the rows in the pages behind the cut; pages of other types hold no values and
         // do not count.
         for (std::size_t offset = cut; offset + page <= bytes.size(); offset += page) {
             if (static_cast<unsigned char>(bytes[offset]) == 0x0d)
                 d.lost += (static_cast<std::size_t>(static_cast<unsigned char>(bytes[offset + 3])) << 8) |
                           static_cast<unsigned char>(bytes[offset + 4]);
         }
         write_bytes(dir / "prefs.sqlite", bytes.substr(0, cut));
         return d;
     }},
    {"bit_flipped_in_a_key",
     [](const fs::path& dir) {
         Damage d{numbered_values(40, 9), 1};
         store_values(dir, d.originals);
         std::string bytes = read_bytes(dir / "prefs.sqlite");
         const std::size_t at = in_table_page(bytes, "key_1017");
         // Position 5 in key_1017 is the 0, and 0x30 ^ 0x04 is 0x34, so the key reads key_1417,
         // which is not among the 40. The file is still well formed, so SQLite alone can read the
         // row; only a check over the content shows the change.
         bytes[at + 5] = static_cast<char>(bytes[at + 5] ^ 0x04);
         write_bytes(dir / "prefs.sqlite", bytes);
         return d;
     }},
    {"bit_flipped_in_a_value",
     [](const fs::path& dir) {
         Damage d{numbered_values(40, 10), 1};
         store_values(dir, d.originals);
         std::string bytes = read_bytes(dir / "prefs.sqlite");
         const std::size_t at = in_table_page(bytes, "key_1023");
         // The value follows directly after the eight key characters. For key_1023 it is 23 * 7919
         // + 10 = 182147, or 0x02c783; flipping the lowest bit of its first byte makes it
         // 0x03c783, which is 247683. That is a plausible number, and it must not be returned.
         bytes[at + 8] = static_cast<char>(bytes[at + 8] ^ 0x01);  // the first byte of the value
         write_bytes(dir / "prefs.sqlite", bytes);
         return d;
     }},
    {"table_dropped",
     [](const fs::path& dir) {
         // The file stays a valid database, just without the table. The store must call this
         // damage instead of quietly starting an empty table.
         Damage d{numbered_values(40, 11), 40};
         store_values(dir, d.originals);
         sqlite3* db = nullptr;
         EXPECT_EQ(sqlite3_open((dir / "prefs.sqlite").c_str(), &db), SQLITE_OK);
         EXPECT_EQ(sqlite3_exec(db, "DROP TABLE prefs", nullptr, nullptr, nullptr), SQLITE_OK);
         sqlite3_close(db);
         return d;
     }},
};

// Found by GoogleTest when it prints a parameter; without it, failures would show the raw bytes of
// the struct.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class PrefStoreDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(PrefStoreDamage, KeptAsideRecoveredAndUsable) {
    TempDir tmp;
    const fs::path dir = tmp.path() / "data";
    const Damage damage = GetParam().make(dir);
    // A case that could not be built has no meaningful expectations, so the test stops at the
    // failure already recorded.
    if (HasFailure()) return;
    // The snapshots are taken before open, which moves the damaged files away.
    const std::string damaged_bytes = read_bytes(dir / "prefs.sqlite");
    const bool had_log = fs::exists(dir / "prefs.sqlite-wal");
    const std::string damaged_log = had_log ? read_bytes(dir / "prefs.sqlite-wal") : "";
    // For example, 600 values with 150 on the ruined page leave 450.
    const std::size_t expected_count = damage.originals.size() - damage.lost;

    LogCapture log;
    std::string notice;
    auto store = SqlitePrefStore::open(dir, &notice);

    const auto aside = files_starting_with(dir, "prefs.sqlite.damaged-");
    ASSERT_FALSE(aside.empty()) << notice;
    // The kept database sorts ahead of its "-wal" companion.
    const fs::path kept = aside.front();
    // prefs.sqlite.damaged-YYYYMMDD-HHMMSS
    const std::string stamp = kept.filename().string().substr(std::strlen("prefs.sqlite.damaged-"));
    // Eight digits, a dash and six digits make 15 characters.
    ASSERT_EQ(stamp.size(), 15u) << kept;
    for (std::size_t i = 0; i < stamp.size(); ++i) {
        // The cast is needed because isdigit is undefined for negative characters, and the
        // comparison with 0 because it may return any nonzero number for a digit.
        EXPECT_TRUE(i == 8 ? stamp[i] == '-' : std::isdigit(static_cast<unsigned char>(stamp[i])) != 0) << kept;
    }
    EXPECT_EQ(read_bytes(kept), damaged_bytes) << "the damaged file must be kept as it was";
    if (had_log) {
        ASSERT_TRUE(fs::exists(kept.string() + "-wal"));
        EXPECT_EQ(read_bytes(kept.string() + "-wal"), damaged_log);
    }
    // The fresh store may have a log of its own here, so the content is compared, not the mere
    // existence of the file.
    if (had_log && fs::exists(dir / "prefs.sqlite-wal")) {
        EXPECT_NE(read_bytes(dir / "prefs.sqlite-wal"), damaged_log) << "the damaged log must not stay beside the fresh file";
    }

    // The owner is told once: one log line with the same text as the notice.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines.front(), notice);
    EXPECT_NE(notice.find("damaged"), std::string::npos) << notice;
    EXPECT_NE(notice.find(kept.string()), std::string::npos) << notice;
    // The match ends before a plural s, so it accepts both "1 value" and "40 values".
    EXPECT_NE(notice.find("recovered " + std::to_string(expected_count) + " value"), std::string::npos) << notice;

    std::size_t present = 0;
    for (const auto& [key, value] : damage.originals) {
        // Missing keys are skipped here because which rows are lost depends on the page layout;
        // the count below checks that the number is right.
        if (!store->has_key(key)) continue;
        ++present;
        EXPECT_EQ(store->get_int(key), value) << key << ": a recovered value must be the last one written";
    }
    EXPECT_EQ(present, expected_count);

    store->set_int("after_recovery", 99);
    EXPECT_TRUE(store->all_saved());
    // Closed before the reopen, so the second open finds the files as a finished session leaves
    // them.
    store.reset();
    std::string second_notice = "unset";
    store = SqlitePrefStore::open(dir, &second_notice);
    EXPECT_EQ(second_notice, "");
    EXPECT_EQ(store->get_int("after_recovery"), 99);
    std::size_t kept_on_disk = 0;
    // The default is value + 1, which never equals the value, so a missing key adds nothing to the
    // count.
    for (const auto& [key, value] : damage.originals) kept_on_disk += store->get_int(key, value + 1) == value ? 1 : 0;
    EXPECT_EQ(kept_on_disk, expected_count) << "recovered values must be saved in the fresh file";
}

INSTANTIATE_TEST_SUITE_P(Cases, PrefStoreDamage, testing::ValuesIn(damage_cases),
                         [](const testing::TestParamInfo<DamageCase>& case_info) { return std::string(case_info.param.name); });

TEST(PrefStore, AStoreFromBeforeTheCheckColumnOpensQuietlyAndGainsIt) {
    TempDir tmp;
    const fs::path dir = tmp.path() / "data";
    fs::create_directories(dir);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").c_str(), &db), SQLITE_OK);
    // Builds the table by hand with two columns and no check, which the store has to accept and
    // extend without calling it damage.
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL;"
                           "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) STRICT;"
                           "INSERT INTO prefs VALUES('Para', 120), ('leveldone', 7)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // The first pass reads 120 and writes 121, the second reads 121 and writes 122. The second
    // open shows that the extended table is itself accepted quietly.
    for (int open = 0; open < 2; ++open) {
        std::string notice = "unset";
        auto store = SqlitePrefStore::open(dir, &notice);
        EXPECT_EQ(notice, "");
        EXPECT_EQ(store->get_int("Para"), 120 + open);
        EXPECT_EQ(store->get_int("leveldone"), 7);
        store->set_int("Para", 121 + open);
    }
    // The rows now carry their checks: a flipped value is caught.
    std::string bytes = read_bytes(dir / "prefs.sqlite");
    const std::size_t at = in_table_page(bytes, "leveldone");
    // "leveldone" has nine characters, so this is its value: 7 ^ 0x02 is 5. The loop never wrote
    // this key, so its check can only have been added while opening the older table.
    bytes[at + 9] = static_cast<char>(bytes[at + 9] ^ 0x02);
    write_bytes(dir / "prefs.sqlite", bytes);
    std::string notice;
    auto store = SqlitePrefStore::open(dir, &notice);
    EXPECT_NE(notice.find("1 value changed on disk since written"), std::string::npos) << notice;
    EXPECT_EQ(store->get_int("Para"), 122);
    // The changed row is dropped; returning 5 would pass off damage as data.
    EXPECT_FALSE(store->has_key("leveldone"));
}

// A kill at any moment of a recovery: the next start ends with exactly the recovered values, or
// finishes the recovery from the kept copy, and says so; the start after that is quiet.
TEST(PrefStore, AKillDuringRecoveryLosesNoRecoveredValue) {
    TempDir tmp;
    const fs::path damaged = tmp.path() / "damaged";
    const Values originals = numbered_values(300, 12);
    store_values(damaged, originals);
    smash(damaged / "prefs.sqlite", 0, 100);

    // Each run starts from the same damaged file. Removing the directory first clears what an
    // earlier run left, such as copies set aside or a half-built file.
    auto copy_of_damaged = [&](const fs::path& to) {
        fs::remove_all(to);
        fs::create_directories(to);
        fs::copy_file(damaged / "prefs.sqlite", to / "prefs.sqlite");
    };
    const fs::path reference = tmp.path() / "reference";
    copy_of_damaged(reference);
    const auto started = std::chrono::steady_clock::now();
    Values recovered;
    {
        // An undisturbed recovery gives both the expected values and the time one takes on this
        // machine.
        auto store = SqlitePrefStore::open(reference, nullptr);
        for (const auto& [key, value] : originals)
            if (store->has_key(key)) recovered[key] = store->get_int(key);
    }
    const auto full = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    // Only the header was overwritten, so nothing may be missing; otherwise the trials would
    // compare against an incomplete set.
    ASSERT_EQ(recovered, originals);

    std::minstd_rand random(20261224);
    int interrupted = 0;
    for (int trial = 0; trial < 40; ++trial) {
        const fs::path dir = tmp.path() / "trial";
        copy_of_damaged(dir);
        const pid_t pid = ::fork();
        if (pid == 0) {
            pb::set_log_sink([](const std::string&) {});
            // The child exits without running the store's destructor, so even a trial that
            // finishes leaves a store that was never closed.
            auto store = SqlitePrefStore::open(dir, nullptr);
            ::_exit(0);
        }
        // Waits between zero and one and a half times the measured duration, so kills fall all
        // through the recovery and sometimes after it: with 20000 microseconds measured, up to
        // 30000. The added 1 keeps the divisor from being zero.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (full.count() * 3 / 2 + 1)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A child that exited before the signal counts as finished. It stays a zombie until
        // waitpid, so its process id cannot yet belong to another process.
        interrupted += WIFSIGNALED(status) ? 1 : 0;

        std::string notice;
        {
            // The first start after the kill. It must reach the full set wherever the child
            // stopped.
            auto store = SqlitePrefStore::open(dir, &notice);
            Values now;
            for (const auto& [key, value] : originals)
                if (store->has_key(key)) now[key] = store->get_int(key);
            EXPECT_EQ(now, recovered) << "trial " << trial << ": " << notice;
        }
        // Either the child finished (nothing left to say) or this start did the recovery and told.
        if (!notice.empty()) {
            EXPECT_NE(notice.find("Saved data was damaged"), std::string::npos) << notice;
        }
        std::string again = "unset";
        SqlitePrefStore::open(dir, &again).reset();
        EXPECT_EQ(again, "") << "trial " << trial;
        // A leftover working file could be mistaken for an unfinished recovery at a later start.
        EXPECT_FALSE(fs::exists(dir / "prefs.sqlite.recovering"));
    }
    // Guards against a run in which each child finished first, which would pass without testing an
    // interruption.
    EXPECT_GT(interrupted, 0) << "no kill landed while the child ran";
}

// ---- failed writes -----------------------------------------------------------------------------

struct WriteFailureCase {
    const char* name;
    bool before_open;  // broken before the store opens (else while it runs)
    bool (*brk)(const fs::path& dir);  // returns false when the trick cannot apply here
    // Undoes brk, so that the same store can write again later in the test.
    void (*mend)(const fs::path& dir);
};

// Whether a file can still be created in `dir`: if so, permissions are not enforced for us.
bool can_create_in(const fs::path& dir) {
    const fs::path probe = dir / "probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// Carries the old limit from brk to mend, which are plain functions and cannot capture. Both run
// in the same child, so the parent's copy is not changed.
rlim_t saved_file_size_limit = RLIM_INFINITY;

const WriteFailureCase write_failure_cases[] = {
    {"read_only_directory", true,
     [](const fs::path& dir) { return ::chmod(dir.c_str(), 0500) == 0 && !can_create_in(dir); },
     [](const fs::path& dir) { ::chmod(dir.c_str(), 0700); }},
    {"read_only_file", true,
     [](const fs::path& dir) {
         const fs::path file = dir / "prefs.sqlite";
         // The case applies only if opening for writing now really fails.
         return ::chmod(file.c_str(), 0400) == 0 && ::open(file.c_str(), O_RDWR) < 0;
     },
     [](const fs::path& dir) { ::chmod((dir / "prefs.sqlite").c_str(), 0600); }},
    {"file_cannot_grow", false,
     [](const fs::path&) {
         // As on a full disk: the write-ahead log cannot take another page.
         ::signal(SIGXFSZ, SIG_IGN);
         // With SIGXFSZ ignored, a write past the limit fails with an error the store can handle;
         // by default the signal would kill the process.
         rlimit limit{};
         ::getrlimit(RLIMIT_FSIZE, &limit);
         saved_file_size_limit = limit.rlim_cur;
         // Only the soft limit is lowered. The hard limit stays, so an unprivileged process can
         // raise the soft one again in mend.
         limit.rlim_cur = 1024;
         return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
     },
     [](const fs::path&) {
         rlimit limit{};
         ::getrlimit(RLIMIT_FSIZE, &limit);
         limit.rlim_cur = saved_file_size_limit;
         ::setrlimit(RLIMIT_FSIZE, &limit);
     }},
};

void PrintTo(const WriteFailureCase& c, std::ostream* os) { *os << c.name; }

class PrefStoreWriteFailure : public testing::TestWithParam<WriteFailureCase> {};

TEST_P(PrefStoreWriteFailure, ValuesStayInMemoryAndTheOwnerHears) {
    const WriteFailureCase& c = GetParam();
    TempDir tmp;
    const bool root = ::geteuid() == 0;
    // Root ignores file permissions, so the store runs as an ordinary user.
    if (root) {
        // The child has to create the data directory in here after it has given up root.
        ASSERT_EQ(::chown(tmp.path().c_str(), nobody_uid, nobody_gid), 0);
    }
    const fs::path dir = tmp.path() / "data";

    const ChildResult result = run_in_child([&](std::string& failures) {
        // The order matters: once the user id is changed, the process no longer has the right to
        // change its groups.
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(nobody_gid) != 0 || ::setuid(nobody_uid) != 0)) {
            failures += "cannot become nobody\n";
            return 1;
        }
        {
            // Closed at the end of this block, so the files exist with known values before
            // anything is broken.
            auto store = SqlitePrefStore::open(dir, nullptr);
            store->set_int("before", 11);
            store->set_int("top_seçimi", 2);
            PB_CHECK(failures, store->all_saved(), "setup");
        }
        if (c.before_open && !c.brk(dir)) return skip_exit_code;

        LogCapture log;
        std::string notice;
        auto store = SqlitePrefStore::open(dir, &notice);
        // The two sides differ exactly when a notice is given for a store broken beforehand, or
        // none for one that is still sound.
        PB_CHECK(failures, notice.empty() != c.before_open, "a store that cannot be written says so once: " + notice);
        PB_CHECK(failures, log.lines.size() == (c.before_open ? 1u : 0u), "the notice is logged");
        PB_CHECK(failures, store->get_int("before") == 11, "values on disk are read");
        PB_CHECK(failures, store->get_int("top_seçimi") == 2, "values on disk are read");
        if (!c.before_open && !c.brk(dir)) return skip_exit_code;

        std::vector<std::string> reported;
        // Attached after the open, so it receives only what is reported from here on; what open
        // had to say went into the notice.
        store->set_error_handler([&](const std::string& line) { reported.push_back(line); });
        // Drops the line logged by open, so the log can be compared with the reports.
        log.lines.clear();
        store->set_int("during", 22);
        PB_CHECK(failures, store->get_int("during") == 22, "a failed write stays in memory");
        PB_CHECK(failures, store->has_key("during"), "a failed write stays in memory");
        PB_CHECK(failures, !store->all_saved(), "the store knows the value is not on disk");
        // Told once for its cause: by the open's notice when the store could not be written from the
        // start, else by the first write that fails.
        const std::size_t told = c.before_open ? 0 : 1;
        PB_CHECK(failures, reported.size() == told, "one cause, one report");
        PB_CHECK(failures, log.lines == reported, "the report is logged as one line");
        if (!reported.empty()) {
            // The line must give SQLite's or the system's reason, not just say that it failed.
            const std::string& line = reported.front();
            // Rejects an empty pair of parentheses, which would mean that the reason text was
            // missing.
            PB_CHECK(failures, line.find('(') != std::string::npos && line.find("()") == std::string::npos,
                     "the report gives a reason: " + line);
        }
        // Replaces 22 while it is still waiting to be saved, so the later value is the one that
        // must reach the disk.
        store->set_int("during", 23);
        store->set_int("also_during", 24);
        PB_CHECK(failures, reported.size() == told && log.lines.size() == told, "a burst of failed writes is one line");
        PB_CHECK(failures, store->get_int("also_during") == 24, "a failed write stays in memory");

        c.mend(dir);
        // This write has to carry the waiting ones with it; nothing else asks the store to try
        // again.
        store->set_int("after", 33);
        PB_CHECK(failures, reported.size() == told, "a write that succeeds reports nothing");
        PB_CHECK(failures, store->all_saved(), "the kept value is saved with the next good write");
        store.reset();

        std::string last_notice;
        store = SqlitePrefStore::open(dir, &last_notice);
        PB_CHECK(failures, last_notice.empty(), "reopens cleanly: " + last_notice);
        PB_CHECK(failures, store->get_int("before") == 11, "old value on disk");
        // 23, not 22: the store saved the latest value, not the first one that failed.
        PB_CHECK(failures, store->get_int("during") == 23, "the value that once failed reached the disk");
        PB_CHECK(failures, store->get_int("also_during") == 24, "every value that failed reached the disk");
        PB_CHECK(failures, store->get_int("after") == 33, "new value on disk");
        return 0;
    });
    // Checked before the results, because a skipped child is neither a pass nor a failure.
    if (WIFEXITED(result.status) && WEXITSTATUS(result.status) == skip_exit_code) {
        GTEST_SKIP() << "file permissions are not enforced for this user";
    }
    EXPECT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0)
        << "child status " << result.status << "\n" << result.failures;
    EXPECT_EQ(result.failures, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, PrefStoreWriteFailure, testing::ValuesIn(write_failure_cases),
                         [](const testing::TestParamInfo<WriteFailureCase>& case_info) {
                             return std::string(case_info.param.name);
                         });

TEST(PrefStore, DamagedFileInReadOnlyDirectoryIsNeverReset) {
    TempDir tmp;
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(tmp.path().c_str(), nobody_uid, nobody_gid), 0);
    }
    const fs::path dir = tmp.path() / "data";
    const Values originals = numbered_values(30, 7);

    const ChildResult result = run_in_child([&](std::string& failures) {
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(nobody_gid) != 0 || ::setuid(nobody_uid) != 0)) {
            failures += "cannot become nobody\n";
            return 1;
        }
        // Runs in the child after the switch of user, so the files belong to the user who later
        // changes their modes.
        store_values(dir, originals);
        smash(dir / "prefs.sqlite", 0, 100);
        const std::string damaged = read_bytes(dir / "prefs.sqlite");
        // Without write permission on the directory, the damaged file can be neither renamed nor
        // replaced, so recovered values can live only in memory for now.
        if (::chmod(dir.c_str(), 0500) != 0 || can_create_in(dir)) return skip_exit_code;

        std::string notice;
        auto store = SqlitePrefStore::open(dir, &notice);
        PB_CHECK(failures, notice.find("damaged") != std::string::npos, "the damage is told: " + notice);
        PB_CHECK(failures, notice.find("recovered " + std::to_string(originals.size()) + " values") != std::string::npos,
                 "recovered rows are counted: " + notice);
        // Until a copy can be set aside, this file is the sole source of the data, so it must not
        // be altered.
        PB_CHECK(failures, read_bytes(dir / "prefs.sqlite") == damaged, "the damaged file is left as it was");
        for (const auto& [key, value] : originals) PB_CHECK(failures, store->get_int(key) == value, "recovered " + key);

        std::vector<std::string> reported;
        store->set_error_handler([&](const std::string& line) { reported.push_back(line); });
        store->set_int("while_read_only", 5);
        PB_CHECK(failures, store->get_int("while_read_only") == 5, "kept in memory");
        PB_CHECK(failures, reported.empty(), "the open told the cause; a write that fails for it says no more");

        // Once the directory can be written, the next write sets the damage aside and saves all.
        ::chmod(dir.c_str(), 0700);
        store->set_int("writable_again", 6);
        // Exactly one report in all: the failed write stayed silent, and this one tells of the
        // change on disk.
        PB_CHECK(failures, reported.size() == 1 && reported.back().find("kept it aside") != std::string::npos,
                 "setting the damage aside is reported");
        PB_CHECK(failures, store->all_saved(), "everything reached the disk");
        // The prefix would also match a log set aside, so 1 means that a single file was kept and
        // recovery was not repeated.
        PB_CHECK(failures, files_starting_with(dir, "prefs.sqlite.damaged-").size() == 1, "one damaged copy");
        store.reset();

        store = SqlitePrefStore::open(dir, &notice);
        PB_CHECK(failures, notice.empty(), "reopens cleanly: " + notice);
        for (const auto& [key, value] : originals) PB_CHECK(failures, store->get_int(key) == value, "saved " + key);
        PB_CHECK(failures, store->get_int("while_read_only") == 5, "the value written while read-only was saved");
        PB_CHECK(failures, store->get_int("writable_again") == 6, "new value saved");
        return 0;
    });
    if (WIFEXITED(result.status) && WEXITSTATUS(result.status) == skip_exit_code) {
        GTEST_SKIP() << "file permissions are not enforced for this user";
    }
    EXPECT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0)
        << "child status " << result.status << "\n" << result.failures;
    EXPECT_EQ(result.failures, "");
}

// ---- the data directory ------------------------------------------------------------------------

TEST(PrefDataDirLock, SecondGameIsRefusedUntilTheFirstLetsGo) {
    TempDir tmp;
    const fs::path dir = tmp.path() / "data";
    std::string why;
    // The directory does not exist yet, so acquiring the lock also has to create it.
    std::optional<DataDirLock> lock = DataDirLock::acquire(dir, &why);
    ASSERT_TRUE(lock.has_value()) << why;
    EXPECT_TRUE(fs::exists(dir / "pitchburst.lock"));

    // Tries the lock from another process, as a second game would. A lock it obtains ends with the
    // child, so it does not disturb the steps that follow.
    auto other_game = [&](bool expect_refusal) {
        return run_in_child([&](std::string& failures) {
            std::string reason;
            const auto second = DataDirLock::acquire(dir, &reason);
            if (expect_refusal) {
                PB_CHECK(failures, !second.has_value(), "the second game is refused");
                // The whole message is compared, since it must name the directory that is in use.
                PB_CHECK(failures, reason == "Another Pitchburst is already running with data directory " + dir.string(),
                         "message: " + reason);
            } else {
                PB_CHECK(failures, second.has_value(), "the lock is free again: " + reason);
            }
            return 0;
        });
    };

    ChildResult result = other_game(true);
    EXPECT_EQ(result.failures, "");
    EXPECT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0);

    DataDirLock moved = std::move(*lock);
    lock.reset();  // a moved-from lock holds nothing, so this must not release
    // Still refused: the lock now belongs to the new object, and destroying the old one changed
    // nothing.
    result = other_game(true);
    EXPECT_EQ(result.failures, "") << "after a move";

    { [[maybe_unused]] DataDirLock released = std::move(moved); }
    // The block above moved the lock into a local that was destroyed at its end, so nothing holds
    // it any more.
    result = other_game(false);
    EXPECT_EQ(result.failures, "") << "after release";
    EXPECT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0);
}

TEST(PrefDataDir, FollowsXdgDataHomeThenHome) {
    struct Case {
        const char* xdg;  // null: unset
        const char* home;
        const char* expected;
    };
    // An empty or relative XDG_DATA_HOME counts as unset and falls back to HOME; an absolute one
    // wins and is taken over byte for byte, including letters outside ASCII.
    const Case cases[] = {
        {"/xdg/data", "/home/ada", "/xdg/data/pitchburst"},
        {nullptr, "/home/ada", "/home/ada/.local/share/pitchburst"},
        {"", "/home/ada", "/home/ada/.local/share/pitchburst"},
        {"relative/data", "/home/ada", "/home/ada/.local/share/pitchburst"},  // relative values are ignored
        {"/xdg/veri/ğüşiöç", "/home/ada", "/xdg/veri/ğüşiöç/pitchburst"},
    };
    const char* old_xdg = std::getenv("XDG_DATA_HOME");
    const char* old_home = std::getenv("HOME");
    // Copied because the pointers from getenv may no longer be valid after setenv. Later the
    // pointers serve only to tell an unset variable from an empty one.
    const std::string saved_xdg = old_xdg != nullptr ? old_xdg : "";
    const std::string saved_home = old_home != nullptr ? old_home : "";
    for (const Case& c : cases) {
        if (c.xdg != nullptr) {
            ::setenv("XDG_DATA_HOME", c.xdg, 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
        ::setenv("HOME", c.home, 1);
        EXPECT_EQ(pb_base::default_data_dir(), fs::path(c.expected)) << (c.xdg != nullptr ? c.xdg : "(unset)");
    }
    if (old_xdg != nullptr) {
        ::setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
    if (old_home != nullptr) ::setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
