// services.sqlite damaged in the ways prefs.sqlite is: each is kept aside with one line for the
// player, what can be read comes back, new reminders are stored again, and the next start is quiet.
#include "services/services_file.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "services/local_services.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes unchanged for the later comparison. A file that cannot be opened
// reads as an empty string.
std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// The temporary stream closes at the end of the statement, so the bytes are written out before the
// next step opens the file.
void write_bytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes; }

// A failed ASSERT returns only from this helper, so a caller that must stop has to check for a
// fatal failure itself.
void sql(const fs::path& file, const char* text) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, text, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Returns -1 when the query cannot be prepared or stepped, for example when the table is missing,
// so 0 means a table that exists and is empty. The table name is joined into the text because SQL
// parameters cannot stand for identifiers.
int count_rows(const fs::path& file, const char* table) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* q = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(db, (std::string("SELECT count(*) FROM ") + table).c_str(), -1, &q, nullptr) == SQLITE_OK &&
        sqlite3_step(q) == SQLITE_ROW)
        n = sqlite3_column_int(q, 0);
    sqlite3_finalize(q);
    sqlite3_close(db);
    return n;
}

// A file as the game leaves it: three scores, one achievement, two reminders.
void fill(const fs::path& file) {
    { pb_services::LocalServices services(file); }
    // The services object above has already been opened and closed, which creates the tables these
    // inserts rely on.
    sql(file,
        "INSERT INTO games_scores VALUES ('board_a', 120), ('board_b', 7), ('board_c', 99);"
        "INSERT INTO games_achievements VALUES ('first_goal', 100.0);"
        "INSERT INTO notification_channels VALUES ('training', 'Training', 'Reminders', 3);"
        "INSERT INTO scheduled_notifications (channel_id, title, text, large_icon, year, month, day, hour, minute, second)"
        " VALUES ('training', 'Train', 'Come back', '', 2027, 1, 2, 10, 0, 0),"
        "        ('training', 'Train', 'Again', '', 2027, 1, 3, 10, 0, 0);");
}

// SQLite stores its page size big-endian in header bytes 16 and 17: 0x10 0x00 gives 4096. The
// casts through unsigned char stop bytes from 0x80 up turning negative where char is signed. The
// input needs at least 18 bytes.
std::uint32_t page_size_of(const std::string& bytes) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[16])) << 8) | static_cast<unsigned char>(bytes[17]);
}

struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing. It gets
    // the path of a filled file that is closed.
    void (*damage)(const fs::path& file);
    const char* told;        // in the one line the player gets
    // A score count of -1 means it is not checked. The reminder count leaves out the one the test
    // sends afterwards.
    int scores, reminders;   // what comes back
};

const Case cases[] = {
    {"empty", [](const fs::path& f) { write_bytes(f, ""); }, "(the file is empty)", 0, 0},
    {"garbage", [](const fs::path& f) { write_bytes(f, "scores: lots\n"); }, "(file is not a database)", 0, 0},
    {"truncated",
     [](const fs::path& f) {
         const std::string bytes = read_bytes(f);
         // Keeps the first two pages, 8192 bytes at a page size of 4096, while the header still
         // records the full page count.
         write_bytes(f, bytes.substr(0, page_size_of(bytes) * 2));
     },
     "(the file is shorter than its header says)", 0, 0},
    {"header_smashed",
     [](const fs::path& f) {
         std::string bytes = read_bytes(f);
         // The first 100 bytes are the SQLite file header, including the signature that marks the
         // file as a database. The pages after it stay as they were.
         for (int i = 0; i < 100; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(0x5a ^ i);
         write_bytes(f, bytes);
     },
     "(file is not a database)", 0, 0},
    {"bits_flipped_in_a_page",
     [](const fs::path& f) {
         std::string bytes = read_bytes(f);
         const std::size_t at = bytes.find("board_b");
         ASSERT_NE(at, std::string::npos);
         // Dividing and multiplying by the page size rounds down to the start of a page: with
         // 4096, offset 12000 becomes 8192. Byte 3 of a b-tree page is the high byte of its cell
         // count, so 0x7f claims at least 32512 cells, far more than such a page can hold.
         const std::size_t page = page_size_of(bytes);
         // The cell count of the page holding the score rows: its b-tree no longer reads.
         bytes[at / page * page + 3] = static_cast<char>(0x7f);
         write_bytes(f, bytes);
     },
     "(integrity check: ", -1, 2},
    {"one_table_dropped", [](const fs::path& f) { sql(f, "DROP TABLE games_scores"); },
     "(the table games_scores is missing)", 0, 2},
};

TEST(ServicesFile, ADamagedFileIsKeptAsideToldOnceAndRecovered) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pb_test::TempDir dir;
        const fs::path file = dir.path() / "services.sqlite";
        fill(file);
        c.damage(file);
        // Some damage functions use ASSERT, which leaves only the function itself. Without this
        // check the test would go on with a file that was not damaged as planned.
        if (testing::Test::HasFatalFailure()) return;
        // Taken before the services open the file, since recovery puts a new file at this path.
        const std::string damaged = read_bytes(file);

        // Installed after the filling and the damage, so it holds only the lines from the
        // recovering start and the send.
        pb_test::LogCapture log;
        std::string told;
        {
            pb_services::LocalServices services(file);
            told = services.start_notice();
            pb::Notification n;
            n.title = "New";
            n.text = "Stored again";
            n.fire_time = {2027, 2, 1, 9, 0, 0};
            services.notifications().send(n, "training");
        }
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(told.rfind("Scores and reminders were damaged ", 0), 0u) << told;
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        // Counts lines equal to the whole notice, so it must be logged exactly once and with the
        // same words the player gets.
        EXPECT_EQ(log.count(told), 1) << told;
        EXPECT_EQ(told.find('\n'), std::string::npos);

        fs::path aside;
        // The copy's name ends in a suffix the test does not know, so it is found by prefix. A
        // write-ahead log kept beside it shares that prefix and is skipped.
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind("services.sqlite.damaged-", 0) == 0 &&
                !e.path().string().ends_with("-wal"))
                aside = e.path();
        ASSERT_FALSE(aside.empty());
        EXPECT_NE(told.find("kept them aside as " + aside.string()), std::string::npos) << told;
        EXPECT_EQ(read_bytes(aside), damaged) << "the damaged file is kept as it was";

        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        // The mask drops the file type bits and leaves the permissions: read and write for the
        // owner, nothing for others.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        if (c.scores >= 0) {
            EXPECT_EQ(count_rows(file, "games_scores"), c.scores);
        }
        // The extra one is the reminder sent after recovery: 0 + 1 for the empty file, 2 + 1 for
        // the dropped table.
        EXPECT_EQ(count_rows(file, "scheduled_notifications"), c.reminders + 1) << "a new reminder is stored";

        pb_test::LogCapture second_start;
        pb_services::LocalServices again(file);
        EXPECT_EQ(again.start_notice(), "");
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(second_start.lines().empty()) << second_start.lines().front();
        EXPECT_FALSE(fs::exists(dir.path() / "services.sqlite.recovering"));
    }
}

TEST(ServicesFile, TheFileIsPrivateAndAnIntactOneOpensQuietly) {
    pb_test::TempDir dir;
    const fs::path file = dir.path() / "services.sqlite";
    fill(file);
    ::chmod(file.c_str(), 0644);  // as older versions left it
    pb_services::LocalServices services(file);
    EXPECT_EQ(services.start_notice(), "");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mode was set to 0644 just before, so opening an intact file must tighten it as well.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(count_rows(file, "games_scores"), 3);
}

TEST(ServicesFile, AKillAfterTheCopyIsKeptFinishesTheRecoveryOnTheNextStart) {
    pb_test::TempDir dir;
    const fs::path file = dir.path() / "services.sqlite";
    fill(file);
    sql(file, "DROP TABLE games_achievements");
    // The first two steps of a recovery, then nothing: as after a kill.
    auto first = pb_services::check_services_file(file);
    // The check alone has kept the copy and left the .recovering file behind. No services object
    // has run yet, so the rest of the recovery is still to do.
    ASSERT_TRUE(first.copy);
    ASSERT_TRUE(fs::exists(dir.path() / "services.sqlite.recovering"));

    pb_services::LocalServices services(file);
    // The notice must name the copy made by the first call, which shows that the second start
    // resumes from it.
    EXPECT_EQ(services.start_notice().rfind("Scores and reminders were damaged; finished their recovery from " +
                                                first.copy->string() + " and recovered ",
                                            0),
              0u)
        << services.start_notice();
    // Only the achievements table was dropped, so all three scores and both reminders from the
    // fill come back.
    EXPECT_EQ(count_rows(file, "games_scores"), 3);
    EXPECT_EQ(count_rows(file, "scheduled_notifications"), 2);
    EXPECT_FALSE(fs::exists(dir.path() / "services.sqlite.recovering"));
}

}  // namespace
