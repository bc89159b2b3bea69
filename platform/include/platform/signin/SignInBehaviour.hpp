// How the simulated sign-in services (Google Play game services, Game Center, Login with Amazon)
// answer during one run: the player's name and e-mail address, the step at which the sign-in goes
// wrong, if any, and how long each answer takes. The game's start-up fills one from the simulator's
// flags (--signin-name, --signin-email, --signin-fail, --signin-delay) and hands each service a copy.
#pragma once

#include <optional>
#include <string>

namespace engine::sim {
class OptionParser;
}

namespace platform::signin {

enum class SignInOutcome {
    SignedIn,
    FailAtInit,    // the service reports an error when it starts
    FailAtLogin,   // the sign-in itself reports an error
    FailAtProfile, // the player's name cannot be read
    Cancelled,     // the player closes the sign-in screen: no error, and no player either
};

struct SignInBehaviour {
    std::string displayName = "Alex Kim";
    std::string email = "alex.kim@example.com";
    SignInOutcome outcome = SignInOutcome::SignedIn;
    double answerDelayMs = 250; // from each call to its answer
};

// "none", "init", "login", "profile" or "cancel"; nullopt for anything else.
std::optional<SignInOutcome> parseSignInOutcome(const std::string& text);

// Adds the --signin-* flags; their handlers write into `behaviour`, which must outlive the parse.
void registerSignInFlags(engine::sim::OptionParser& parser, SignInBehaviour& behaviour);

} // namespace platform::signin
