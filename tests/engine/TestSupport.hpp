// Helpers shared by the engine tests.
#pragma once

#include "engine/Runtime.hpp"

namespace enginetest {

// A run on a screen of the given pixel size (320 x 480 gives one pixel per content unit).
inline engine::RuntimeConfig screen(int width, int height) {
    engine::RuntimeConfig c;
    c.device.screenWidth = width;
    c.device.screenHeight = height;
    return c;
}

} // namespace enginetest

#include <filesystem>
#include <fstream>

namespace enginetest {

// The start of a PNG file: enough for the null backend, which reads only the size.
inline void writePngHeader(const std::filesystem::path& path, int width, int height) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    const unsigned char sig[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                   0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    out.write(reinterpret_cast<const char*>(sig), sizeof sig);
    for (int v : {width, height}) {
        const unsigned char be[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
        out.write(reinterpret_cast<const char*>(be), 4);
    }
}

} // namespace enginetest
