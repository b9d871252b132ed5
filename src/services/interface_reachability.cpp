/*
 * Finds reachability in two steps: read_interfaces() takes a snapshot, through getifaddrs or,
 * under Emscripten, through JavaScript, and reachability_of() judges that list without asking the
 * system anything.
 */
#include "services/interface_reachability.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#else
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#endif

#include <algorithm>

namespace pb_services {

pb::Reachability reachability_of(const std::vector<InterfaceState>& interfaces) {
    // One interface must meet all three conditions by itself; an empty list gives not_reachable.
    const bool lan = std::any_of(interfaces.begin(), interfaces.end(), [](const InterfaceState& i) {
        return i.up && !i.loopback && i.has_address;
    });
    return lan ? pb::Reachability::local_area_network : pb::Reachability::not_reachable;
}

#if defined(__EMSCRIPTEN__)

namespace {

// Emscripten has no interfaces to list. Under node the machine's are there; a page has only the
// browser's word on whether it is online, which stands for one interface that is up.
EM_JS(int, host_interfaces, (int* flags, int most), {
    if (typeof process == 'object' && process.versions && process.versions.node) {
        var all = require('os').networkInterfaces(), n = 0;
        for (var name in all) {
            all[name].forEach(function (a) {
                if (n >= most) return;
                // Bit 0 means up, bit 1 loopback and bit 2 an address, as read_interfaces()
                // unpacks them: a loopback IPv4 entry is 1 | 2 | 4 = 7, an outside one 5. The
                // shift turns a byte address into an index of 32-bit cells.
                HEAP32[(flags >> 2) + n] = (a.internal ? 2 : 0) | ((a.family == 'IPv4' || a.family == 'IPv6' || a.family == 4 || a.family == 6) ? 4 : 0) | 1;
                n++;
            });
        }
        return n;
    }
    if (typeof navigator == 'object' && navigator.onLine === false) return 0;
    HEAP32[flags >> 2] = 1 | 4;
    return 1;
});

}  // namespace

std::vector<InterfaceState> read_interfaces() {
    int flags[64] = {};
    const int n = host_interfaces(flags, 64);
    std::vector<InterfaceState> out;
    for (int i = 0; i < n; ++i) out.push_back({(flags[i] & 1) != 0, (flags[i] & 2) != 0, (flags[i] & 4) != 0});
    return out;
}

#else

std::vector<InterfaceState> read_interfaces() {
    std::vector<InterfaceState> out;
    ifaddrs* list = nullptr;
    // A failed call gives an empty list, which reads as not reachable.
    if (getifaddrs(&list) != 0) return out;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        InterfaceState s;
        s.up = (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING);
        s.loopback = i->ifa_flags & IFF_LOOPBACK;
        // ifa_addr is null for an interface without an address, so it is tested before its family
        // is read.
        s.has_address = i->ifa_addr && (i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6);
        out.push_back(s);
    }
    freeifaddrs(list);
    return out;
}

#endif

}  // namespace pb_services
