// Push messages as they arrive offline: only what a test or the command line hands in, delivered
// on the next pump to every subscription.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/services.h"
#include "services/event_queue.h"

namespace pb_services {

class LocalPushClient final : public pb::PushClient {
public:
    using TokenHandler = std::function<void(const void* sender, const pb::TokenEvent&)>;
    using MessageHandler = std::function<void(const void* sender, const pb::MessageEvent&)>;

    LocalPushClient() = default;
    LocalPushClient(const LocalPushClient&) = delete;
    LocalPushClient& operator=(const LocalPushClient&) = delete;

    void on_token(TokenHandler handler) override;
    void on_message(MessageHandler handler) override;

    // Queued for the next pump. The token is a credential: it is handed to the subscribers only.
    void deliver_token(std::string token);
    void deliver_message(std::string from, std::string body);

    void pump(double now_seconds);

    // What every event names as its sender.
    [[nodiscard]] const void* sender() const { return static_cast<const pb::PushClient*>(this); }
    [[nodiscard]] std::size_t token_subscriptions() const { return token_handlers_.size(); }
    [[nodiscard]] std::size_t message_subscriptions() const { return message_handlers_.size(); }

private:
    std::vector<TokenHandler> token_handlers_;
    std::vector<MessageHandler> message_handlers_;
    EventQueue queue_;
};

}  // namespace pb_services
