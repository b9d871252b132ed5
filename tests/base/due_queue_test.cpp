// The one ordering of delayed calls and service events.
#include "base/due_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Queue = pb_base::DueQueue<std::string>;

// Makes one pass at the given time and returns the items in the order the queue handed them over.
std::vector<std::string> run(Queue& q, double now) {
    std::vector<std::string> order;
    q.run_due(now, [&](std::string& s) { order.push_back(s); });
    return order;
}

TEST(DueQueue, ByDueTimeThenByTheOrderQueued) {
    Queue q;
    q.push(0.5, "b1");
    q.push(0.2, "a");
    q.push(0.5, "b2");
    q.push(0.9, "late");
    q.push(0.5, "b3");
    EXPECT_EQ(run(q, 0.1), std::vector<std::string>{});
    // An item due exactly at the time of the pass is included. The three items at 0.5 keep their
    // order of queuing, although "late" was queued between them.
    EXPECT_EQ(run(q, 0.5), (std::vector<std::string>{"a", "b1", "b2", "b3"}));
    EXPECT_EQ(q.size(), 1u);
    EXPECT_EQ(run(q, 10), std::vector<std::string>{"late"});
}

TEST(DueQueue, WhatAPassQueuesWaitsForTheNextPassAndCanBeCancelledMeanwhile) {
    Queue q;
    q.push(1.0, "first");
    q.push(1.0, "second");
    std::vector<std::string> order;
    q.run_due(1.0, [&](std::string& s) {
        order.push_back(s);
        if (s == "first") {
            q.push(0.0, "queued by first");     // due at once, yet not in this pass
            q.push(0.0, "cancelled by second");
        }
        // Cancelling overwrites the item in place. It keeps its slot, so the next pass still hands
        // over "-" after "queued by first", and whoever runs the queue has to skip such marks.
        // Counting the live items means leaving the marks out, which gives 1 here.
        if (s == "second") q.for_each([](std::string& item) {
            if (item == "cancelled by second") item = "-";
        });
    });
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(q.count_if([](const std::string& s) { return s != "-"; }), 1u);
    EXPECT_EQ(run(q, 1.0), (std::vector<std::string>{"queued by first", "-"}));
    EXPECT_EQ(q.size(), 0u);
}

}  // namespace
