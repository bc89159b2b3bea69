// plinkora-backend: the local game-backend service as a program of its own, with an operator console
// on standard input (see server/Console.hpp). Stops on "quit", SIGINT or SIGTERM.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include <pthread.h>

#include "engine/WholeNumber.hpp"
#include "platform/backend/Protocol.hpp"
#include "server/Console.hpp"
#include "server/Service.hpp"

namespace {

const char* const kUsage =
    "usage: plinkora-backend --api-key K (--api-secret S | env PLINKORA_API_SECRET) [--port N] [--db FILE]\n"
    "                        [--bind ADDRESS] [--starting-balance N] [--threads N] [--request-timeout MS]\n"
    "defaults: --port 8787 --db plinkora-backend.db --bind 127.0.0.1 --starting-balance 0\n"
    "The secret can come from the environment so that it does not show in the process list.\n"
    "--request-timeout tells each game how long to wait for an answer; without it games keep their own.\n";

bool parseNumber(const std::string& text, long long min, long long max, long long& out) {
    auto value = engine::wholeNumber(text, min, max);
    if (value) out = *value;
    return value.has_value();
}

} // namespace

int main(int argc, char** argv) {
    server::ServiceOptions options;
    options.port = 8787;
    options.dbPath = "plinkora-backend.db";
    // Read before the flags, so a --api-secret on the command line replaces it.
    if (const char* secret = std::getenv("PLINKORA_API_SECRET")) options.apiSecret = secret;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            std::cout << kUsage;
            return 0;
        }
        // Every flag but the help ones takes a value, so a last argument such as "--port" alone
        // ends here.
        if (i + 1 >= argc) {
            std::cerr << "missing value for " << flag << "\n" << kUsage;
            return 2;
        }
        std::string value = argv[++i];
        long long number = 0;
        // A number that fails to parse makes this condition false and falls through to the last
        // else, so "--port 70000" is reported as a bad option --port.
        if (flag == "--port" && parseNumber(value, 0, 65535, number)) {
            options.port = uint16_t(number);
        } else if (flag == "--db") {
            options.dbPath = value;
        } else if (flag == "--bind") {
            options.bindAddress = value;
        } else if (flag == "--api-key") {
            options.apiKey = value;
        } else if (flag == "--api-secret") {
            options.apiSecret = value;
        } else if (flag == "--starting-balance" && parseNumber(value, 0, 1000000000, number)) {
            options.startingBalance = number;
        } else if (flag == "--threads" && parseNumber(value, 0, 64, number)) {
            options.threads = unsigned(number);
        } else if (flag == "--request-timeout" && parseNumber(value, 1, platform::backend::protocol::kMaxRequestTimeoutMs, number)) {
            options.requestTimeoutMs = number;
        } else {
            std::cerr << "bad option " << flag << "\n" << kUsage;
            return 2;
        }
    }
    // Checked after the loop because the secret may come from either source. An empty value counts
    // as a missing one.
    if (options.apiKey.empty() || options.apiSecret.empty()) {
        std::cerr << "an API key and an API secret are required\n" << kUsage;
        return 2;
    }

    // Signals are taken by sigwait below only, whatever thread they reach.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must come before the service and the console thread start, because new threads inherit this
    // mask. A thread with these signals unblocked could take one with its default action, ending
    // the process without service.stop().
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::mutex out;          // one line at a time on the terminal
    // Where both mutexes are held, this one is taken before out.
    std::mutex commandMutex; // a console command and the stop never overlap
    options.logger = [&out](const std::string& line) {
        std::lock_guard lock(out);
        std::cerr << "plinkora-backend: " << line << "\n";
    };
    server::Service service;
    uint16_t port = 0;
    try {
        // A failed start ends with status 1, while command line errors give 2.
        port = service.start(options);
    } catch (const std::exception& e) {
        std::cerr << "plinkora-backend: " << e.what() << "\n";
        return 1;
    }
    {
        std::lock_guard lock(out);
        std::cout << "plinkora-backend listening on ws://" << options.bindAddress << ":" << port << "/"
                  << std::endl;
    }

    // Blocks in reading standard input, so it is left behind when a signal ends the program.
    std::thread console([&] {
        std::string line;
        // End of input ends only this thread. The service runs on until a signal comes.
        while (std::getline(std::cin, line)) {
            auto command = server::parseConsoleLine(line);
            std::lock_guard busy(commandMutex);
            // The wait for commandMutex may have lasted through service.stop(), so the state is
            // looked at only once the lock is held.
            if (!service.running()) return; // stopped by a signal
            std::lock_guard lock(out);
            switch (command.kind) {
            case server::ConsoleCommand::Kind::Empty:
                break;
            case server::ConsoleCommand::Kind::Push:
                std::cout << "pushed to " << service.pushMessage(command.title, command.body) << " game(s)"
                          << std::endl;
                break;
            case server::ConsoleCommand::Kind::Status:
                std::cout << service.connectionCount() << " game(s) connected, "
                          << service.store().playerCount() << " player(s) stored" << std::endl;
                break;
            case server::ConsoleCommand::Kind::Help:
                std::cout << server::consoleHelp() << std::flush;
                break;
            case server::ConsoleCommand::Kind::Quit:
                // SIGTERM is blocked, so it stays pending until sigwait in main takes it, and
                // quitting follows the same path as an outside signal. Returning releases
                // commandMutex, which main needs for the stop.
                kill(getpid(), SIGTERM);
                return;
            case server::ConsoleCommand::Kind::Invalid:
                std::cout << command.error << std::endl;
                break;
            }
        }
    });
    // Destroying a thread that is neither joined nor detached would call std::terminate, and a
    // join could wait forever on input.
    console.detach();

    int signal = 0;
    // A signal that came during startup is still pending and is taken here at once.
    sigwait(&stopSignals, &signal);
    {
        // Waits for a running console command to finish. The lock on out is taken only after this
        // block, so the logger can still write during the stop.
        std::lock_guard lock(commandMutex);
        service.stop();
    }
    std::lock_guard lock(out);
    std::cout << "plinkora-backend stopped" << std::endl;
    return 0;
}
