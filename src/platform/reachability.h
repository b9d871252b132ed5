// How the machine reaches the network. The engine asks its source at most once a second of its real
// time and keeps the answer in between, so a source may read the system every time it is asked.
#pragma once

namespace pb {

enum class Reachability { not_reachable, carrier_data, local_area_network };

class ReachabilitySource {
public:
    virtual ~ReachabilitySource() = default;
    [[nodiscard]] virtual Reachability current() = 0;
};

}  // namespace pb
