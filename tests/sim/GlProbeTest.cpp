// How a window picks its renderer: a child process names the GL driver, and only a driver that
// draws on a GPU is taken; a probe that fails, hangs or cannot start leaves the software renderer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "sdl/GlDriver.hpp"
#include "sdl/GlProbe.hpp"

namespace {

using engine::sdl::GlProbe;
using engine::sdl::GlProbeResult;

TEST(GlProbe, ReadsTheFirstLineOrSaysWhyThereIsNone) {
    struct Case {
        std::vector<std::string> argv;
        std::string renderer;    // expected answer; empty: none
        std::string failurePart; // part of the failure when there is no answer
    };
    const Case cases[] = {
        {{"/bin/sh", "-c", "echo 'Mesa Intel(R) UHD Graphics 620'; echo second"},
         "Mesa Intel(R) UHD Graphics 620",
         ""},
        {{"/bin/sh", "-c", "printf 'llvmpipe (LLVM 15.0.6, 256 bits)\\n'; sleep 30"},
         "llvmpipe (LLVM 15.0.6, 256 bits)",
         ""},
        {{"/bin/sh", "-c", "exit 4"}, "", "exit 4"},
        {{"/bin/sh", "-c", "printf 'no newline'"}, "", "exit 0"},
        {{"/bin/sh", "-c", "kill -SEGV $$"}, "", "crashed"},
        {{"/bin/sh", "-c", "sleep 30"}, "", "no answer within 200 ms"},
        // Its output closed, the child lives on: still no longer than the time-out.
        {{"/bin/sh", "-c", "exec >&-; sleep 30"}, "", "no answer within 200 ms"},
        {{"/nonexistent/gl-probe"}, "", "cannot start /nonexistent/gl-probe"},
        {{}, "", "no probe program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv.empty() ? "(none)" : c.argv.back());
        GlProbe probe(c.argv);
        const GlProbeResult result = probe.finish(200);
        EXPECT_EQ(result.renderer, c.renderer);
        if (c.renderer.empty()) {
            EXPECT_NE(result.failure.find(c.failurePart), std::string::npos) << result.failure;
        }
        // Asked again, the same answer, without waiting.
        EXPECT_EQ(probe.finish(0).renderer, c.renderer);
    }
}

TEST(GlProbe, AProbeNeverAskedForItsAnswerEndsWithItsObject) {
    // A child that would outlive the test by far: the object's end must not wait for it.
    GlProbe probe({"/bin/sh", "-c", "sleep 30"});
}

TEST(GlProbe, OnlyADriverOnAGpuGetsGl) {
    struct Case {
        bool gpuDevice;
        GlProbeResult answer;
        bool gl;
        std::string reasonPart;
        bool probed;
    };
    const Case cases[] = {
        {false, {"NVIDIA GeForce RTX 3060/PCIe/SSE2", ""}, false, "no GPU device", false},
        {true, {"NVIDIA GeForce RTX 3060/PCIe/SSE2", ""}, true, "NVIDIA GeForce RTX 3060", true},
        {true,
         {"llvmpipe (LLVM 15.0.6, 256 bits)", ""},
         false,
         "llvmpipe (LLVM 15.0.6, 256 bits), draws on the CPU",
         true},
        {true, {"", "the GL probe gave no answer within 1500 ms"}, false, "no answer within 1500 ms", true},
        {true, {"", "the GL probe found no driver (exit 4)"}, false, "found no driver", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reasonPart);
        bool probed = false;
        const auto choice = engine::sdl::chooseRenderer(c.gpuDevice, [&] {
            probed = true;
            return c.answer;
        });
        EXPECT_EQ(choice.gl, c.gl);
        EXPECT_EQ(probed, c.probed);
        EXPECT_NE(choice.reason.find(c.reasonPart), std::string::npos) << choice.reason;
        if (!c.gl) EXPECT_EQ(choice.reason.rfind("software (", 0), 0u) << choice.reason;
    }
}

TEST(GlProbe, GpuDevicesAreFoundByTheirNodes) {
    const auto dir = std::filesystem::temp_directory_path() / ("gl-devices-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "dri");
    const std::vector<std::string> patterns = {(dir / "dri" / "renderD*").string(),
                                               (dir / "nvidia[0-9]*").string()};
    EXPECT_FALSE(engine::sdl::hasGpuDevice(patterns));
    { std::ofstream((dir / "nvidiactl").string()); } // NVIDIA's control node alone is no GPU
    EXPECT_FALSE(engine::sdl::hasGpuDevice(patterns));
    { std::ofstream((dir / "dri" / "renderD128").string()); }
    EXPECT_TRUE(engine::sdl::hasGpuDevice(patterns));
    std::filesystem::remove_all(dir);
}

TEST(GlProbe, TheProbeProgramIsBuilt) {
    EXPECT_TRUE(std::filesystem::exists(engine::sdl::glProbeProgram())) << engine::sdl::glProbeProgram();
}

} // namespace
