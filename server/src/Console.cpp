/*
 * Turns one line of operator input into a command value and carries nothing out itself. The
 * trimmed line is split at its first space or tab into a verb and a rest. Only push takes a rest;
 * with any other verb it is refused before the verb is looked up. Mistakes come back as the kind
 * Invalid with a text.
 */
#include "server/Console.hpp"

namespace server {

namespace {

std::string_view trim(std::string_view s) {
    const auto space = " \t\r\n";
    auto begin = s.find_first_not_of(space);
    if (begin == std::string_view::npos) return {};
    // Both ends are inclusive, hence the + 1: in " a b " they are 1 and 3, which gives 3
    // characters.
    auto end = s.find_last_not_of(space);
    return s.substr(begin, end - begin + 1);
}

} // namespace

ConsoleCommand parseConsoleLine(std::string_view line) {
    ConsoleCommand command;
    line = trim(line);
    if (line.empty()) return command;
    auto space = line.find_first_of(" \t");
    std::string_view verb = line.substr(0, space);
    // substr would throw for npos, so a line with only a verb gets an empty rest.
    std::string_view rest = space == std::string_view::npos ? std::string_view() : trim(line.substr(space));
    if (verb == "push") {
        // The first separator counts: "Hi | a | b" has it at 2, so the title is "Hi" and the body,
        // from 5, "a | b". As rest is trimmed, neither part can be empty: "push Hi |" has no
        // separator left and is invalid.
        auto bar = rest.find(" | ");
        if (bar == std::string_view::npos) {
            command.kind = ConsoleCommand::Kind::Invalid;
            command.error = "usage: push <title> | <body>";
            return command;
        }
        command.kind = ConsoleCommand::Kind::Push;
        command.title = std::string(trim(rest.substr(0, bar)));
        command.body = std::string(trim(rest.substr(bar + 3)));
        return command;
    }
    if (!rest.empty()) {
        command.kind = ConsoleCommand::Kind::Invalid;
        command.error = std::string(verb) + " takes no arguments";
        return command;
    }
    if (verb == "status") {
        command.kind = ConsoleCommand::Kind::Status;
    } else if (verb == "quit" || verb == "exit") {
        command.kind = ConsoleCommand::Kind::Quit;
    } else if (verb == "help") {
        command.kind = ConsoleCommand::Kind::Help;
    } else {
        command.kind = ConsoleCommand::Kind::Invalid;
        command.error = "unknown command " + std::string(verb) + " (try help)";
    }
    return command;
}

const char* consoleHelp() {
    return "push <title> | <body>   send a message to every connected game\n"
           "status                  connected games and stored players\n"
           "quit                    stop the service\n";
}

} // namespace server
