// The file rules of the data directory: nothing is written through a link, a kept copy never takes
// a name that is had, and a failure names its cause in the player's words.
#include "base/safe_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// lstat looks at the name itself and does not follow it, so a link to nothing counts as a link
// too.
bool is_link(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

TEST(SafeFiles, AWholeFileReplacesALinkUnderEitherNameAndNeverWritesThroughIt) {
    pb_test::TempDir dir;
    const fs::path victim = dir.path() / "victim", target = dir.path() / "settings.json";
    std::ofstream(victim) << "theirs";
    // The write goes first to settings.json.new and then takes the final name, so a link may be
    // waiting under either one. Each round plants it at one of them.
    for (const fs::path& link : {target, fs::path(target.string() + ".new")}) {
        // The first round leaves a regular file under this name; removing it gives the second
        // round a clean start.
        fs::remove(target);
        fs::create_symlink(victim, link);
        std::string why;
        ASSERT_TRUE(pb_base::write_whole_file(target, "ours", &why, ".new")) << why;
        EXPECT_EQ(pb_test::read_file(victim), "theirs") << link;
        EXPECT_FALSE(is_link(target)) << link;
        EXPECT_EQ(pb_test::read_file(target), "ours");
        // symlink_status does not follow links, so a leftover .new would be seen even if it were a
        // link to nothing.
        EXPECT_FALSE(fs::exists(fs::symlink_status(target.string() + ".new")));
    }
    // A dangling link is a name that is had: no new file is made through it.
    fs::create_symlink(dir.path() / "nowhere", dir.path() / "dangling");
    // A negative result means nothing was opened.
    EXPECT_LT(pb_base::create_exclusive(dir.path() / "dangling"), 0);
    EXPECT_FALSE(fs::exists(dir.path() / "nowhere"));
}

TEST(SafeFiles, AKeptCopyTakesAFreeNameAndNeverReplacesOne) {
    pb_test::TempDir dir;
    const fs::path file = dir.path() / "settings.json";
    std::ofstream(file) << "x";
    // The free name is the file's own name, the suffix, a dash and more. Asking does not reserve
    // it: the test can still take the name two lines on.
    const auto first = pb_base::free_aside_name(file, ".damaged");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->filename().string().rfind("settings.json.damaged-", 0), 0u);
    fs::create_symlink(dir.path() / "nowhere", *first);  // taken, even by a link to nothing
    const auto second = pb_base::free_aside_name(file, ".damaged");
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *first);
    // The name is had, so the next candidate gets a counter, starting at 2.
    EXPECT_TRUE(second->string().ends_with("-2")) << *second;
    // The rename itself refuses a name that is had, so a name taken after free_aside_name answered
    // is not overwritten. errno has to be read straight after, before another call can change it.
    EXPECT_FALSE(pb_base::rename_to_free_name(file, *first));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_TRUE(is_link(*first)) << "the name that was had is left as it was";
    EXPECT_TRUE(pb_base::rename_to_free_name(file, *second));
    EXPECT_EQ(pb_test::read_file(*second), "x");

    // A marker value: it shows that finding a regular file is no error and leaves `why` untouched.
    std::string why = "unset";
    EXPECT_FALSE(pb_base::move_link_aside(*second, &why)) << "a regular file is no link";
    EXPECT_EQ(why, "unset");
    const auto moved = pb_base::move_link_aside(*first, &why);
    ASSERT_TRUE(moved);
    // The target is reported as the link's own text, so it is known even though nothing exists
    // there. The link itself now stands under the aside name, and the old name is free.
    EXPECT_EQ(moved->target, (dir.path() / "nowhere").string());
    EXPECT_TRUE(is_link(moved->aside));
    EXPECT_FALSE(fs::exists(fs::symlink_status(*first)));
}

TEST(SafeFiles, AFailedWriteNamesItsCauseInThePlayersWords) {
    // The cause is recognised by a phrase anywhere in the message, so a path or a prefix before it
    // does no harm. Different wordings, the database's and the system's, lead to one cause. A
    // message that matches nothing, like the last one, is given back as it is.
    const std::pair<std::string, std::string> cases[] = {
        {"cannot write /d/prefs.sqlite: No space left on device", "disk full"},
        {"database or disk is full", "disk full"},
        {"disk I/O error: No space left on device", "disk full"},
        {"unable to open database file: Permission denied", "permission denied"},
        {"attempt to write a readonly database", "permission denied"},
        {"Operation not permitted", "permission denied"},
        {"Read-only file system", "read-only file system"},
        {"Disk quota exceeded", "disk quota exceeded"},
        {"File too large", "file too large"},
        {"Is a directory", "Is a directory"},
    };
    for (const auto& [why, cause] : cases) EXPECT_EQ(pb_base::write_cause(why), cause) << why;
}

}  // namespace
