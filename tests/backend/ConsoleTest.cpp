// The operator console's command lines.
#include <gtest/gtest.h>

#include "server/Console.hpp"

namespace {

using server::ConsoleCommand;
using server::parseConsoleLine;

TEST(BackendConsole, LinesBecomeCommands) {
    struct Case {
        const char* line;
        ConsoleCommand::Kind kind;
        const char* title;
        const char* body;
    };
    // Only the first bar splits the title from the body, and spaces around each are dropped, so
    // the second row keeps "Try the 300 pack | today" whole as its body. A push with no bar, a
    // word after status and an unknown verb are Invalid, while a line of spaces is Empty and a
    // trailing carriage return does no harm.
    const Case cases[] = {
        {"push Maintenance | Back in five minutes", ConsoleCommand::Kind::Push, "Maintenance",
         "Back in five minutes"},
        {"  push   New tiles!  |  Try the 300 pack | today  ", ConsoleCommand::Kind::Push, "New tiles!",
         "Try the 300 pack | today"},
        {"push Title only", ConsoleCommand::Kind::Invalid, "", ""},
        {"push", ConsoleCommand::Kind::Invalid, "", ""},
        {"status", ConsoleCommand::Kind::Status, "", ""},
        {"quit", ConsoleCommand::Kind::Quit, "", ""},
        {"help\r", ConsoleCommand::Kind::Help, "", ""},
        {"status now", ConsoleCommand::Kind::Invalid, "", ""},
        {"reboot", ConsoleCommand::Kind::Invalid, "", ""},
        {"   ", ConsoleCommand::Kind::Empty, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ConsoleCommand command = parseConsoleLine(c.line);
        EXPECT_EQ(command.kind, c.kind);
        EXPECT_EQ(command.title, c.title);
        EXPECT_EQ(command.body, c.body);
        // An error text must come with Invalid and with no other kind, Empty included.
        EXPECT_EQ(command.error.empty(), c.kind != ConsoleCommand::Kind::Invalid);
    }
}

} // namespace
