#include "services/local_push.h"

#include <utility>

#include "base/log.h"

namespace pb_services {

namespace {

// A handler may subscribe again; the new subscription starts with the next event, and the vector
// may move, so each handler runs from a copy.
template <typename Handler, typename Event>
void deliver_to_all(const std::vector<Handler>& handlers, const void* sender, const Event& event) {
    const std::size_t count = handlers.size();
    for (std::size_t i = 0; i < count; ++i) {
        Handler handler = handlers[i];
        if (handler) handler(sender, event);
    }
}

}  // namespace

void LocalPushClient::on_token(TokenHandler handler) { token_handlers_.push_back(std::move(handler)); }

void LocalPushClient::on_message(MessageHandler handler) { message_handlers_.push_back(std::move(handler)); }

void LocalPushClient::deliver_token(std::string token) {
    queue_.post(0, [this, event = pb::TokenEvent{std::move(token)}] {
        pb_base::log_detail("push: registration token delivered to " + std::to_string(token_handlers_.size()) +
                      " subscription(s)");
        deliver_to_all(token_handlers_, sender(), event);
    });
}

void LocalPushClient::deliver_message(std::string from, std::string body) {
    queue_.post(0, [this, event = pb::MessageEvent{std::move(from), std::move(body)}] {
        // The body may be personal; its length is enough to follow the traffic.
        pb_base::log_detail("push: message from \"" + event.from + "\" (" + std::to_string(event.body.size()) +
                      " bytes) delivered to " + std::to_string(message_handlers_.size()) + " subscription(s)");
        deliver_to_all(message_handlers_, sender(), event);
    });
}

void LocalPushClient::pump(double now_seconds) { queue_.pump(now_seconds); }

}  // namespace pb_services
