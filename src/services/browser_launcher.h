// The desktop's way to open a web address: a launcher program (xdg-open) started with the address as
// its one argument and no shell, so nothing in an address can become a command or an option of the
// launcher's own. Each launcher is waited for on a thread of its own, so none is left a zombie and
// the game's loop has nothing to poll.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/url_opener.h"

namespace pb_services {

class BrowserLauncher final : public pb::UrlOpener {
public:
    explicit BrowserLauncher(std::string program = "xdg-open");

    void open(const std::string& url) override;

    // Launchers started and not yet finished and reaped.
    [[nodiscard]] int running() const { return running_->load(); }

private:
    std::string program_;
    // Shared with the waiting threads, which may outlive the launcher.
    std::shared_ptr<std::atomic<int>> running_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace pb_services
