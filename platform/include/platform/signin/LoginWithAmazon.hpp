// Stand-in for Login with Amazon on an Amazon device: a start with the listener, a login and a
// fetch of the user profile, each answered later on that listener by an event whose `phase` names
// the step ("init", "login", "fetchUserProfile") and which carries `isError`; the profile answer
// carries `userName` and `email`, an error answer `errorMessage`. Offline, the login and the fetch
// fail. Every call and answer goes to the
// platform log. Owned by the sign-in module for the run.
#pragma once

#include "platform/signin/StandInClock.hpp"

namespace platform::signin {

class LoginWithAmazon {
public:
    using Listener = StandInClock::Listener;

    LoginWithAmazon(engine::Runtime& runtime, engine::sim::PlatformLog& log, SignInBehaviour behaviour);

    void init(Listener listener);
    void login();
    void fetchUserProfile();

private:
    void answer(nlohmann::json event);

    StandInClock clock_;
    Listener listener_;
};

} // namespace platform::signin
