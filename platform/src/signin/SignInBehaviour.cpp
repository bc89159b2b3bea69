/*
 * Connects the command line's sign-in flags to a SignInBehaviour. Each handler checks its value,
 * writes one field and returns nullopt, or returns the reason for refusing it and leaves the field
 * as it was. The handlers hold the behaviour by reference, so it must live as long as they can be
 * called. The sign-in services take their behaviour by value, so the flags have to be parsed
 * before those are built.
 */
#include "platform/signin/SignInBehaviour.hpp"

#include <charconv>

#include "engine/sim/Options.hpp"

namespace platform::signin {

// Words are matched exactly, capitals included. "none" means that no step fails, hence SignedIn.
std::optional<SignInOutcome> parseSignInOutcome(const std::string& text) {
    if (text == "none") return SignInOutcome::SignedIn;
    if (text == "init") return SignInOutcome::FailAtInit;
    if (text == "login") return SignInOutcome::FailAtLogin;
    if (text == "profile") return SignInOutcome::FailAtProfile;
    if (text == "cancel") return SignInOutcome::Cancelled;
    return std::nullopt;
}

void registerSignInFlags(engine::sim::OptionParser& parser, SignInBehaviour& behaviour) {
    parser.addFlag({"--signin-name", "NAME", "the player's name at the platform's sign-in service",
                    [&behaviour](const std::string& value) -> std::optional<std::string> {
                        if (value.empty()) return "the name must not be empty";
                        behaviour.displayName = value;
                        return std::nullopt;
                    }});
    parser.addFlag({"--signin-email", "ADDRESS", "the player's e-mail address at Login with Amazon",
                    [&behaviour](const std::string& value) -> std::optional<std::string> {
                        // Unlike the name, the address may be empty.
                        behaviour.email = value;
                        return std::nullopt;
                    }});
    parser.addFlag({"--signin-fail", "none|init|login|profile|cancel",
                    "the sign-in step that goes wrong (cancel: the player closes the sign-in)",
                    [&behaviour](const std::string& value) -> std::optional<std::string> {
                        auto outcome = parseSignInOutcome(value);
                        if (!outcome) return "expected none, init, login, profile or cancel";
                        behaviour.outcome = *outcome;
                        return std::nullopt;
                    }});
    parser.addFlag({"--signin-delay", "MS", "how long each sign-in answer takes (default 250)",
                    [&behaviour](const std::string& value) -> std::optional<std::string> {
                        int ms = 0;
                        // Parsing stops at the first character that does not fit: "250ms" gives
                        // 250 with end at the "m", which the comparison with the text's end then
                        // refuses.
                        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), ms);
                        // ec has to be tested as well: for a number too large for an int, ms stays
                        // 0 and would pass the range check.
                        if (value.empty() || ec != std::errc() || end != value.data() + value.size() ||
                            ms < 0 || ms > 600000)
                            return "expected milliseconds from 0 to 600000";
                        behaviour.answerDelayMs = ms;
                        return std::nullopt;
                    }});
}

} // namespace platform::signin
