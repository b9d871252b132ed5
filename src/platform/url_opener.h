// Opening a web address outside the game: a desktop starts the player's browser, a browser build
// would open a tab. The engine hands over only the addresses it has accepted (http or https, no
// spaces or control characters); an implementation passes one on whole, never through a shell.
#pragma once

#include <string>

namespace pb {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Returns at once; an address that could not be opened is logged, never reported to the game.
    virtual void open(const std::string& url) = 0;
};

}  // namespace pb
