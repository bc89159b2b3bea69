// The GL probe: opens a hidden GL window the way SDL's GL renderer would and prints the driver's
// GL_RENDERER on one line. Run by GlProbe in a child process, so the driver is loaded there and
// gone with it; exits non-zero when no GL context can be had.
#include <SDL.h>

#include <cstdio>

#include <unistd.h>

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 2;
    SDL_Window* window = SDL_CreateWindow("gl-probe", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) return 3;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return 4;
    constexpr unsigned kGlRenderer = 0x1F01; // GL_RENDERER
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    if (!name || !*name) return 5;
    std::printf("%s\n", reinterpret_cast<const char*>(name));
    std::fflush(stdout);
    // Tearing the driver down would only cost time: the process ends here.
    _exit(0);
}
