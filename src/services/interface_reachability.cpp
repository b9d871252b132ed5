#include "services/interface_reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>

namespace pb_services {

pb::Reachability reachability_of(const std::vector<InterfaceState>& interfaces) {
    const bool lan = std::any_of(interfaces.begin(), interfaces.end(), [](const InterfaceState& i) {
        return i.up && !i.loopback && i.has_address;
    });
    return lan ? pb::Reachability::local_area_network : pb::Reachability::not_reachable;
}

std::vector<InterfaceState> read_interfaces() {
    std::vector<InterfaceState> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        InterfaceState s;
        s.up = (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING);
        s.loopback = i->ifa_flags & IFF_LOOPBACK;
        s.has_address = i->ifa_addr && (i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6);
        out.push_back(s);
    }
    freeifaddrs(list);
    return out;
}

}  // namespace pb_services
