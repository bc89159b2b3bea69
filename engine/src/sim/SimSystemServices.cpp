/*
 * Decides which URLs may leave the program, opens those with xdg-open, and records each service
 * request in log_. openURL checks the URL with isOpenableUrl first, so a refused one never reaches
 * launchBrowser but is still logged with opened set to false. The status bar and system UI calls
 * do nothing beyond the log entry.
 */
#include "engine/sim/SimSystemServices.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <thread>

// POSIX leaves this declaration to the program. Passing environ on gives xdg-open the same
// environment as the game.
extern char** environ;

namespace engine::sim {

namespace {

bool startsWithNoCase(const std::string& s, const std::string& lowerPrefix) {
    return s.size() > lowerPrefix.size() &&
           std::equal(lowerPrefix.begin(), lowerPrefix.end(), s.begin(),
                      [](char p, char c) { return std::tolower(static_cast<unsigned char>(c)) == p; });
}

// The URL goes to xdg-open as an argument of its own, never through a shell.
bool launchBrowser(const std::string& url) {
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns an error number, with 0 for success. Success means that the process was
    // started, not that a page has opened.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    // Reap it without holding up the game.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

} // namespace

bool isOpenableUrl(const std::string& url) {
    if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
        return false;
    return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://") ||
           startsWithNoCase(url, "mailto:");
}

bool SimSystemServices::openURL(const std::string& url) {
    const bool allowed = isOpenableUrl(url);
    // With browser_ off, an allowed URL counts as opened although nothing is launched.
    const bool opened = allowed && (!browser_ || launchBrowser(url));
    log_.write("system", "openURL", {{"url", url}, {"opened", opened}});
    return opened;
}

void SimSystemServices::setStatusBarHidden(bool hidden) {
    log_.write("system", "setStatusBarHidden", {{"hidden", hidden}});
}

void SimSystemServices::setSystemUiVisibility(const std::string& mode) {
    log_.write("system", "setSystemUiVisibility", {{"mode", mode}});
}

} // namespace engine::sim
