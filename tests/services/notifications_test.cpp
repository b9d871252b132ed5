/*
 * Checks that reminders written by one scheduler come back from the same file in order of fire
 * time. The persistence tests write inside a block, let the scheduler go out of scope, then read
 * the path through a second scheduler or through the text listing. The last test passes an empty
 * path and reads back from the scheduler that did the sending.
 */
#include <gtest/gtest.h>

#include "support/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "services/local_notifications.h"

namespace {

using pb_test::TempDir;

using pb_services::LocalNotificationScheduler;


pb::Notification reminder(std::string title, std::string text, pb::LocalDateTime at) {
    return pb::Notification{std::move(title), std::move(text), "icon_large", at};
}

std::string listing(const std::filesystem::path& file) {
    std::ostringstream out;
    pb_services::list_reminders(file, out);
    return out.str();
}

TEST(ServicesNotifications, RemindersArePersistedAndListedByFireTime) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const auto file = dir.path() / "services.sqlite";
    // Declared outside the block because the ids are compared again after the first scheduler is
    // gone.
    std::vector<int> ids;
    {
        LocalNotificationScheduler scheduler(file);
        scheduler.register_channel({"daily", "Daily reminder", "Come back and play", 3});
        scheduler.register_channel({"events", "Events", "Weekend matches", 4});
        // Sending order differs from time order: 09:05:00 goes first, a date in the previous year
        // second, and 09:04:59 last, one second before the first.
        ids.push_back(scheduler.send(reminder("Penalty time", "Your coins await", {2025, 3, 2, 9, 5, 0}), "daily"));
        ids.push_back(scheduler.send(reminder("Weekend cup", "Starts soon", {2024, 12, 31, 23, 59, 0}), "events"));
        ids.push_back(scheduler.send(reminder("Early", "Kick-off", {2025, 3, 2, 9, 4, 59}), "daily"));
    }
    ASSERT_EQ(ids.size(), 3U);
    EXPECT_LT(ids[0], ids[1]);
    EXPECT_LT(ids[1], ids[2]);

    LocalNotificationScheduler reopened(file);
    const auto stored = reopened.scheduled();
    ASSERT_EQ(stored.size(), 3U);
    // By fire time the second send leads, then the third, then the first, so ordering by id would
    // fail here.
    EXPECT_EQ(stored[0].id, ids[1]);
    EXPECT_EQ(stored[1].id, ids[2]);
    EXPECT_EQ(stored[2].id, ids[0]);
    EXPECT_EQ(stored[2].channel_id, "daily");
    EXPECT_EQ(stored[2].title, "Penalty time");
    EXPECT_EQ(stored[2].text, "Your coins await");
    EXPECT_EQ(stored[2].large_icon, "icon_large");
    EXPECT_EQ(stored[2].fire_time, (pb::LocalDateTime{2025, 3, 2, 9, 5, 0}));
    ASSERT_EQ(reopened.channels().size(), 2U);
    EXPECT_EQ(reopened.channels()[1].importance, 4);

    // The listing cuts seconds off and does not round: 09:04:59 shows as 09:04.
    EXPECT_EQ(listing(file),
              "2024-12-31 23:59 events \"Weekend cup\" \"Starts soon\"\n"
              "2025-03-02 09:04 daily \"Early\" \"Kick-off\"\n"
              "2025-03-02 09:05 daily \"Penalty time\" \"Your coins await\"\n");

    // Compared with ids[2], the highest id handed out before the reopen, not with the reminder
    // that fires last.
    const int next = reopened.send(reminder("Later", "x", {2026, 1, 1, 0, 0, 0}), "daily");
    EXPECT_GT(next, ids[2]) << "ids keep increasing after reopening";
}

TEST(ServicesNotifications, ListingKeepsEachReminderOnOneLine) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const auto file = dir.path() / "services.sqlite";
    {
        LocalNotificationScheduler scheduler(file);
        scheduler.register_channel({"daily", "Daily", "", 3});
        scheduler.send(reminder("Say \"hi\"\nforged line", "back\\slash\ttab", {2025, 1, 1, 8, 0, 0}), "daily");
    }
    // Quotes and backslashes gain a backslash, and newline and tab become the two characters \n
    // and \t. The only real newline left is the one that ends the entry.
    EXPECT_EQ(listing(file), "2025-01-01 08:00 daily \"Say \\\"hi\\\"\\nforged line\" \"back\\\\slash\\ttab\"\n");
}

TEST(ServicesNotifications, ListingAMissingFilePrintsNothingAndCreatesNothing) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const auto missing = dir.path() / "none.sqlite";
    EXPECT_EQ(listing(missing), "");
    // Runs after the listing, so a listing that creates the file on opening it would be caught.
    EXPECT_FALSE(std::filesystem::exists(missing));

    const auto empty = dir.path() / "empty.sqlite";
    { LocalNotificationScheduler scheduler(empty); }
    EXPECT_EQ(listing(empty), "");
}

TEST(ServicesNotifications, ANotificationForAnUnregisteredChannelIsStillKept) {
    LocalNotificationScheduler scheduler({});
    const int id = scheduler.send(reminder("t", "x", {2025, 1, 1, 8, 0, 0}), "nowhere");
    const auto stored = scheduler.scheduled();
    ASSERT_EQ(stored.size(), 1U);
    EXPECT_EQ(stored[0].id, id);
    EXPECT_EQ(stored[0].channel_id, "nowhere");
}

}  // namespace
