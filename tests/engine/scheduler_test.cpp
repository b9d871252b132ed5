// The delayed-call queue on its own: due-time order, ties, the pass horizon, the rounding
// tolerance, cancelling and dropping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scheduler.h"

namespace {

// The tests see the scheduler only through `journal`: `record` appends the owner's name and the
// method number, so "a:1" is method 1 on owner a, and comparing the vector checks both which calls
// ran and their order.
struct Owner : pb::Behaviour {
    explicit Owner(std::string n) : name(std::move(n)) {}
    std::string name;
};

std::vector<std::string> journal;
pb_engine::Scheduler* running = nullptr;  // for calls that schedule more calls

// Tests tell keys apart by the first byte alone; the other bytes stay as a new Key has them.
pb_engine::Scheduler::Key key(unsigned char method) {
    pb_engine::Scheduler::Key k;
    k.bytes[0] = method;
    return k;
}

// The downcast holds only because every call in these tests is scheduled on an Owner; another
// Behaviour here would be undefined behaviour.
void record(pb::Behaviour& self, const pb_engine::Scheduler::Key& k) {
    std::string line = static_cast<Owner&>(self).name;
    line += ':';
    line += std::to_string(k.bytes[0]);
    journal.push_back(std::move(line));
}

// Schedules method 9 of the same owner with no delay.
void reschedule(pb::Behaviour& self, const pb_engine::Scheduler::Key& k) {
    record(self, k);
    running->schedule(self, key(9), record, 0);
}

struct SchedulerTest : ::testing::Test {
    // The scheduler gets this variable's address, so assigning `clock` moves time with no further
    // call. Declared before `scheduler`, it is destroyed after it.
    double clock = 0;
    pb_engine::Scheduler scheduler;
    Owner a{"a"}, b{"b"};
    // `journal` and `running` outlive a fixture, and each test gets a new one, so both are set
    // afresh here.
    SchedulerTest() {
        journal.clear();
        scheduler.set_clock(&clock);
        running = &scheduler;
    }
};

TEST_F(SchedulerTest, CallsRunByDueTimeAndCallsDueTogetherInSchedulingOrder) {
    struct Call {
        Owner* owner;
        unsigned char method;
        double delay;
    };
    // Call 6 sits last on purpose: if its -1 were kept as a due time, it would run ahead of call 4
    // instead of after it.
    const std::vector<Call> calls{{&a, 1, 0.5}, {&b, 2, 0.1}, {&a, 3, 0.5}, {&b, 4, 0.0}, {&a, 5, 0.1}, {&b, 6, -1}};
    for (const Call& c : calls) scheduler.schedule(*c.owner, key(c.method), record, c.delay);
    clock = 0.09;
    scheduler.run_due();
    EXPECT_EQ(journal, (std::vector<std::string>{"b:4", "b:6"}));  // a negative delay is no delay
    clock = 1;
    scheduler.run_due();
    EXPECT_EQ(journal, (std::vector<std::string>{"b:4", "b:6", "b:2", "a:5", "a:1", "a:3"}));
    EXPECT_EQ(scheduler.pending(), 0u);
}

TEST_F(SchedulerTest, ACallScheduledDuringAPassWaitsForTheNextPassEvenWithNoDelay) {
    scheduler.schedule(a, key(1), reschedule, 0);
    scheduler.run_due();
    EXPECT_EQ(journal, (std::vector<std::string>{"a:1"}));
    EXPECT_EQ(scheduler.pending(), 1u);
    scheduler.run_due();
    EXPECT_EQ(journal, (std::vector<std::string>{"a:1", "a:9"}));
}

TEST_F(SchedulerTest, ACallDueAfterFrameTimesThatSumShortOfItsDelayStillRunsInThatFrame) {
    scheduler.schedule(a, key(1), record, 0.3);
    float sum = 0;  // frame times are floats; fifteen of 0.02 fall just short of 0.3
    for (int i = 0; i < 15; ++i) sum += 0.02f;
    clock = sum;
    // Without this shortfall the test would pass with no tolerance at all.
    ASSERT_LT(clock, 0.3);
    scheduler.run_due();
    EXPECT_EQ(journal, (std::vector<std::string>{"a:1"}));

    scheduler.schedule(a, key(2), record, 0.3);
    clock += 0.29;  // a hundredth early is early
    scheduler.run_due();
    EXPECT_EQ(journal.size(), 1u);
}

TEST_F(SchedulerTest, CancelDropsOneMethodOfOneOwnerAndDropOwnerDropsAllOfIt) {
    for (Owner* o : {&a, &b})
        for (unsigned char m : {1, 2, 1}) scheduler.schedule(*o, key(m), record, 0.1);
    // Method 1 was scheduled twice for a, and one cancel removes both: six calls become four.
    scheduler.cancel(a, key(1));
    EXPECT_EQ(scheduler.pending(), 4u);
    clock = 1;
    scheduler.run_due();
    EXPECT_EQ(journal, (std::vector<std::string>{"a:2", "b:1", "b:2", "b:1"}));

    journal.clear();
    for (Owner* o : {&a, &b}) scheduler.schedule(*o, key(3), record, 0.1);
    scheduler.drop_owner(b);
    clock = 2;
    scheduler.run_due();
    EXPECT_EQ(journal, (std::vector<std::string>{"a:3"}));
}

}  // namespace
