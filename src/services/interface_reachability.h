// Network reachability as a desktop sees it: there is no carrier data network, so a machine is
// reachable through a local-area network when any interface other than loopback is up and has an
// address, and not reachable otherwise.
#pragma once

#include <vector>

#include "platform/reachability.h"

namespace pb_services {

struct InterfaceState {
    bool up = false;
    bool loopback = false;
    bool has_address = false;  // an IPv4 or IPv6 address
};

[[nodiscard]] pb::Reachability reachability_of(const std::vector<InterfaceState>& interfaces);

// The machine's interfaces as they are now (one entry per interface address).
[[nodiscard]] std::vector<InterfaceState> read_interfaces();

// Reads the interfaces every time it is asked.
class InterfaceReachability final : public pb::ReachabilitySource {
public:
    [[nodiscard]] pb::Reachability current() override { return reachability_of(read_interfaces()); }
};

}  // namespace pb_services
