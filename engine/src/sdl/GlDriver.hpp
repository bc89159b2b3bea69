// What drives an SDL renderer that draws through OpenGL: the GL driver's own name, whether that
// driver rasterises on the CPU (Mesa's llvmpipe and its kin on a machine without a GPU), where SDL's
// software renderer draws the same frames for less CPU, and the choice between the two for a window.
// Pure queries; SDL stays behind this header.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sdl/GlProbe.hpp"

namespace engine::sdl {

// GL_RENDERER of the renderer's current GL context; empty for a renderer that is not GL.
std::string glRendererName(SDL_Renderer* renderer);

bool isSoftwareRasteriser(std::string_view glRenderer);

// Whether any of the device nodes exists that a GPU's GL driver draws through (DRM, NVIDIA's own,
// WSL's). Without one, GL can only rasterise on the CPU.
bool hasGpuDevice(const std::vector<std::string>& devicePatterns = {"/dev/dri/card*", "/dev/dri/renderD*",
                                                                    "/dev/nvidia[0-9]*", "/dev/dxg"});

struct RendererChoice {
    bool gl = false;
    std::string glRenderer; // the driver's name, when the probe gave one
    std::string reason;     // for the debug console
};

// GL only for a driver that draws on a GPU: with no GPU device the probe is not even run, and a
// probe that fails or does not answer leaves the software renderer.
RendererChoice chooseRenderer(bool gpuDevice, const std::function<GlProbeResult()>& probe);

} // namespace engine::sdl
