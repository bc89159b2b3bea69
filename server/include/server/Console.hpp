// The operator console of the plinkora-backend program: one command per line on standard input.
//   push <title> | <body>   sends a message to every connected game (the title cannot hold " | ")
//   status                  prints how many games are connected and how many players are stored
//   quit                    stops the service
//   help                    lists the commands
// Values only; the program owns the loop that reads the lines.
#pragma once

#include <string>
#include <string_view>

namespace server {

struct ConsoleCommand {
    enum class Kind { Empty, Push, Status, Quit, Help, Invalid };
    Kind kind = Kind::Empty;
    std::string title;
    std::string body;
    std::string error; // for Invalid: what is wrong, for the operator
};

ConsoleCommand parseConsoleLine(std::string_view line);

const char* consoleHelp();

} // namespace server
