#include "engine/sim/SdlAudio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>

namespace engine::sim {

namespace {

class MixerSound final : public Sound {
public:
    MixerSound(std::string path, Mix_Chunk* chunk, std::weak_ptr<bool> mixerOpen)
        : path_(std::move(path)), chunk_(chunk), open_(std::move(mixerOpen)) {}
    ~MixerSound() override {
        // Freeing a chunk after the mixer closed would touch freed memory; it went with the mixer.
        if (chunk_ && !open_.expired()) Mix_FreeChunk(chunk_);
    }
    const std::string& path() const override { return path_; }
    Mix_Chunk* chunk() const { return chunk_; }

private:
    std::string path_;
    Mix_Chunk* chunk_; // null when the backend is silent
    std::weak_ptr<bool> open_;
};

class SdlAudio final : public AudioBackend {
public:
    bool open(std::string& note) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            note = std::string("no audio: ") + SDL_GetError();
            return false;
        }
        subsystem_ = true;
        Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            note = std::string("no audio device: ") + Mix_GetError();
            return false;
        }
        Mix_AllocateChannels(16);
        open_ = std::make_shared<bool>(true);
        return true;
    }
    ~SdlAudio() override {
        if (open_) {
            Mix_HaltChannel(-1);
            open_.reset();
            Mix_CloseAudio();
        }
        Mix_Quit();
        if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    std::shared_ptr<Sound> loadSound(const std::string& path) override {
        if (!open_) {
            std::FILE* f = std::fopen(path.c_str(), "rb");
            if (!f) return nullptr;
            std::fclose(f);
            return std::make_shared<MixerSound>(path, nullptr, std::weak_ptr<bool>());
        }
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) return nullptr;
        return std::make_shared<MixerSound>(path, chunk, open_);
    }

    void play(const Sound& sound) override {
        auto* s = dynamic_cast<const MixerSound*>(&sound);
        if (!open_ || !s || !s->chunk()) return;
        Mix_PlayChannel(-1, s->chunk(), 0); // every channel busy: this one is skipped, as on a phone
    }

private:
    bool subsystem_ = false;
    std::shared_ptr<bool> open_; // set while the mixer is open
};

} // namespace

std::unique_ptr<AudioBackend> openSdlAudio(std::string& note) {
    auto audio = std::make_unique<SdlAudio>();
    audio->open(note);
    return audio;
}

} // namespace engine::sim
