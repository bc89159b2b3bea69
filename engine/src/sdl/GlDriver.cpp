/*
 * Chooses between GL and the software renderer by finding out whether GL would draw on a GPU.
 * chooseRenderer() goes from the cheapest test to the dearest: the device flag, then the probe,
 * then the driver name it reported. Each refusal carries its reason as text.
 */
#include "sdl/GlDriver.hpp"

#include <glob.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace engine::sdl {

std::string glRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return {};
    // Compares six characters, so that "opengles2" passes as well as "opengl".
    if (std::strncmp(info.name, "opengl", 6) != 0) return {};
    if (!SDL_GL_GetCurrentContext()) return {};
    constexpr unsigned kGlRenderer = 0x1F01; // GL_RENDERER
    using GetString = const unsigned char* (*)(unsigned);
    // Looked up at run time, so this call needs no link to a GL library.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return {};
    const unsigned char* name = getString(kGlRenderer);
    return name ? std::string(reinterpret_cast<const char*>(name)) : std::string();
}

bool isSoftwareRasteriser(std::string_view glRenderer) {
    std::string lower(glRenderer);
    // tolower() is undefined for most negative values, which a plain char above 127 may be.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "lavapipe"})
        if (lower.find(cpu) != std::string::npos) return true;
    return false;
}

bool hasGpuDevice(const std::vector<std::string>& devicePatterns) {
    for (const std::string& pattern : devicePatterns) {
        glob_t found{};
        // glob() returns non-zero when nothing matches, so an absent device is simply no hit.
        const bool any = glob(pattern.c_str(), 0, nullptr, &found) == 0 && found.gl_pathc > 0;
        globfree(&found);
        if (any) return true;
    }
    return false;
}

RendererChoice chooseRenderer(bool gpuDevice, const std::function<GlProbeResult()>& probe) {
    if (!gpuDevice) return {false, {}, "software (no GPU device: GL would draw on the CPU)"};
    const GlProbeResult answer = probe();
    if (answer.renderer.empty()) return {false, {}, "software (" + answer.failure + ")"};
    if (isSoftwareRasteriser(answer.renderer))
        return {false, answer.renderer,
                "software (the GL driver, " + answer.renderer + ", draws on the CPU)"};
    return {true, answer.renderer, "GL driver " + answer.renderer};
}

} // namespace engine::sdl
