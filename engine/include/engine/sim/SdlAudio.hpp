// Sound on the desktop: an AudioBackend over SDL_mixer (MP3, OGG, WAV). When no audio device can be
// opened the game runs silent: sounds whose files can be read still load, and playing does nothing.
// The runner creates one for the run and hands it to the Runtime; sounds must be dropped before it.
#pragma once

#include <memory>
#include <string>

#include "engine/Audio.hpp"

namespace engine::sim {

// note says why the backend is silent, when it is.
std::unique_ptr<AudioBackend> openSdlAudio(std::string& note);
// The silent backend without trying a device. Headless runs use it: their clock is simulated, so
// nothing would play in time, and closing a device sleeps while SDL drains its last buffers.
std::unique_ptr<AudioBackend> silentSdlAudio();

} // namespace engine::sim
