// Asks a short-lived child process which GL driver a window would get, so that loading the driver
// (Mesa with libLLVM weighs tens of megabytes) never happens in the game's own process unless the
// game then draws with it. The probe object owns the child: a child that has not answered by the
// time-out, or that outlives the object, is killed and reaped. POSIX only; SDL stays out of it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace engine::sdl {

struct GlProbeResult {
    std::string renderer; // the driver's GL_RENDERER; empty when the probe gave no answer
    std::string failure;  // why there is no answer
};

class GlProbe {
public:
    // Starts argv[0] (a path) with the rest as its arguments; its first line of output is the answer.
    explicit GlProbe(const std::vector<std::string>& argv);
    ~GlProbe();
    GlProbe(const GlProbe&) = delete;
    GlProbe& operator=(const GlProbe&) = delete;

    // The answer, waiting for it at most timeoutMs in all (counted from this call).
    GlProbeResult finish(int timeoutMs);

private:
    void stop();

    pid_t pid_ = -1;
    int out_ = -1; // read end of the child's standard output
    std::string startFailure_;
    bool finished_ = false;
    GlProbeResult result_;
};

// Where the probe program is: beside the running program when it is installed there, else where the
// build put it.
std::string glProbeProgram();

} // namespace engine::sdl
