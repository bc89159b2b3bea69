// The service's own program, run as an operator runs it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

using ::testing::HasSubstr;

struct Outcome {
    int code = -1;
    std::string output; // standard output and error
};

// Runs the program with the arguments, each quoted for the shell.
Outcome run(const std::vector<std::string>& args) {
    std::string command = PLINKORA_BACKEND_PROGRAM;
    for (const std::string& a : args)
        command += " '" + a + "'";
    command += " </dev/null 2>&1";
    Outcome out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        out.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    out.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// Its numbers are read as the game reads its own: digits alone, nothing around them. The database
// is out of reach, so a value taken by mistake ends in a failure to open it (1), not in a usage
// error (2).
TEST(BackendProgram, NumbersWithAnythingAroundTheDigitsAreRefused) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--port", " 5"},
        {"--port", "+5"},
        {"--port", "5 "},
        {"--port", "5\t"},
        {"--port", "0x10"},
        {"--port", "65536"},
        {"--port", ""},
        {"--threads", "+2"},
        {"--starting-balance", " 1"},
        {"--request-timeout", "+100"},
    };
    for (const auto& [flag, value] : cases) {
        const Outcome out =
            run({"--api-key", "k", "--api-secret", "s", flag, value, "--db", "/nonexistent/folder/x.db"});
        EXPECT_EQ(out.code, 2) << flag << " '" << value << "': " << out.output;
        EXPECT_THAT(out.output, HasSubstr("bad option " + flag)) << value;
    }
    const Outcome taken =
        run({"--api-key", "k", "--api-secret", "s", "--port", "5", "--db", "/nonexistent/folder/x.db"});
    EXPECT_EQ(taken.code, 1) << taken.output;
}

} // namespace
