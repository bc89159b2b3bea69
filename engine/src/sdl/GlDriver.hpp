// What drives an SDL renderer that draws through OpenGL: the GL driver's own name, and whether that
// driver rasterises on the CPU (Mesa's llvmpipe and its kin on a machine without a GPU), where SDL's
// software renderer draws the same frames for less CPU. Pure queries; SDL stays behind this header.
#pragma once

#include <SDL.h>

#include <string>
#include <string_view>

namespace engine::sdl {

// GL_RENDERER of the renderer's current GL context; empty for a renderer that is not GL.
std::string glRendererName(SDL_Renderer* renderer);

bool isSoftwareRasteriser(std::string_view glRenderer);

} // namespace engine::sdl
