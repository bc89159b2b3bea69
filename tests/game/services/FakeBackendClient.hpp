// A stand-in for the backend client that a test drives by hand: it keeps every request the backend
// module sends, with its callback, and lets the test answer any of them, report the connection's
// availability or push a message. One per test; the module's client forwards to it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/helpers/gamespark.hpp"
#include "platform/backend/Requests.hpp"

namespace servicestest {

using nlohmann::json;

struct FakeService {
    struct Sent {
        json frame; // the request as it would go on the wire, without its id
        platform::backend::AnswerCallback callback;
        bool answered = false;
    };

    std::vector<Sent> sent;
    game::GamesparkClientSetup setup;
    int clientsMade = 0;
    int updates = 0;

    game::GamesparkClientFactory factory() {
        return [this](game::GamesparkClientSetup s) -> std::unique_ptr<game::GamesparkClient> {
            setup = std::move(s);
            ++clientsMade;
            return std::make_unique<Client>(*this);
        };
    }

    void setAvailable(bool available) { setup.onAvailability(available); }
    void push(const json& frame) { setup.onMessage(frame); }

    // The kinds of the requests sent so far, in order.
    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const auto& s : sent)
            out.push_back(s.frame["kind"]);
        return out;
    }
    // The position of the last request of a kind not yet answered.
    size_t lastOpen(const std::string& kind) const {
        for (size_t i = sent.size(); i-- > 0;)
            if (!sent[i].answered && sent[i].frame["kind"] == kind) return i;
        ADD_FAILURE() << "no open request of kind " << kind;
        return sent.size();
    }
    void answer(size_t index, const json& answer) {
        ASSERT_LT(index, sent.size());
        ASSERT_FALSE(sent[index].answered) << "answered twice";
        sent[index].answered = true;
        auto callback = sent[index].callback; // it may send more, which moves `sent`
        callback(answer);
    }
    void answerLast(const std::string& kind, const json& answer) { this->answer(lastOpen(kind), answer); }

private:
    struct Client : game::GamesparkClient {
        explicit Client(FakeService& service) : service(service) {}
        void send(platform::backend::Request request, platform::backend::AnswerCallback onAnswer) override {
            service.sent.push_back({platform::backend::toJson(request), std::move(onAnswer)});
        }
        void update() override { ++service.updates; }
        FakeService& service;
    };
};

inline json errorAnswer() {
    return {{"error", {{"code", "timeout"}}}};
}

} // namespace servicestest
