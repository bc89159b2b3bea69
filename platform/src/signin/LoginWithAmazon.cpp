/*
 * Simulates Login with Amazon: init stores the one listener, and the later steps answer through it
 * by way of the clock. Each step chooses its answer from the configured outcome, and login and
 * fetchUserProfile also from the network. init has to come first, since an answer without a
 * listener is only logged.
 */
#include "platform/signin/LoginWithAmazon.hpp"

namespace platform::signin {

using nlohmann::json;

namespace {

// A cancelled login takes this form too, so only the message tells it from a failed authorization.
json failure(const char* phase, const char* message) {
    return {{"phase", phase}, {"isError", true}, {"errorMessage", message}};
}

} // namespace

LoginWithAmazon::LoginWithAmazon(engine::Runtime& runtime, engine::sim::PlatformLog& log,
                                 SignInBehaviour behaviour)
    : clock_("loginWithAmazon", runtime, log, std::move(behaviour)) {}

void LoginWithAmazon::answer(json event) {
    // The listener is copied, not moved, because later steps need it again; an answer already
    // waiting keeps the listener it was queued with.
    clock_.answerLater(listener_, std::move(event));
}

void LoginWithAmazon::init(Listener listener) {
    clock_.logCall("init");
    // Stored before answering, because answer copies listener_ at once.
    listener_ = std::move(listener);
    if (clock_.behaviour().outcome == SignInOutcome::FailAtInit)
        answer(failure("init", "Login with Amazon is not set up for this app"));
    else
        answer({{"phase", "init"}, {"isError", false}});
}

void LoginWithAmazon::login() {
    clock_.logCall("login");
    const auto outcome = clock_.behaviour().outcome;
    // A missing network wins over the configured outcome.
    if (clock_.offline())
        answer(failure("login", "the network is not available"));
    else if (outcome == SignInOutcome::FailAtLogin)
        answer(failure("login", "authorization failed"));
    else if (outcome == SignInOutcome::Cancelled)
        answer(failure("login", "the user cancelled the login"));
    else
        answer({{"phase", "login"}, {"isError", false}});
}

void LoginWithAmazon::fetchUserProfile() {
    clock_.logCall("fetchUserProfile");
    if (clock_.offline()) {
        answer(failure("fetchUserProfile", "the network is not available"));
        return;
    }
    if (clock_.behaviour().outcome == SignInOutcome::FailAtProfile) {
        answer(failure("fetchUserProfile", "the profile could not be read"));
        return;
    }
    answer({{"phase", "fetchUserProfile"},
            {"isError", false},
            {"userName", clock_.behaviour().displayName},
            {"email", clock_.behaviour().email}});
}

} // namespace platform::signin
