// Reachability as a desktop reads it from its network interfaces.
#include <gtest/gtest.h>

#include "services/interface_reachability.h"

namespace {

using pb::Reachability;
using pb_services::InterfaceState;

TEST(Reachability, OnlyAnInterfaceOtherThanLoopbackThatIsUpWithAnAddressCounts) {
    struct Case {
        const char* what;
        std::vector<InterfaceState> interfaces;
        Reachability expected;
    };
    // The three flags are, in order: up, loopback, has an address. Apart from loopback itself,
    // each bad one differs from lan in a single flag.
    const InterfaceState loopback{true, true, true}, lan{true, false, true}, down{false, false, true},
        no_address{true, false, false};
    const Case cases[] = {
        {"nothing", {}, Reachability::not_reachable},
        {"loopback only", {loopback}, Reachability::not_reachable},
        {"a cable that is down", {loopback, down}, Reachability::not_reachable},
        {"up without an address", {loopback, no_address}, Reachability::not_reachable},
        {"a local network", {loopback, lan}, Reachability::local_area_network},
        {"one good among bad", {down, no_address, lan}, Reachability::local_area_network},
    };
    // One usable interface decides the result whatever stands before it, and an empty list counts
    // as not reachable.
    for (const Case& c : cases) EXPECT_EQ(pb_services::reachability_of(c.interfaces), c.expected) << c.what;
}

TEST(Reachability, TheSourceReadsTheMachine) {
    pb_services::InterfaceReachability source;
    // The answer depends on the machine, so no fixed value is expected. The interfaces are read
    // twice, and the two readings agree only if nothing changes between them.
    EXPECT_EQ(source.current(), pb_services::reachability_of(pb_services::read_interfaces()));
}

}  // namespace
