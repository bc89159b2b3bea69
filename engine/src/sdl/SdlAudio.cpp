#include "engine/sim/SdlAudio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <set>

#include "engine/BoundedFile.hpp"

namespace engine::sim {

namespace {

// The chunks the open mixer has given out. Closing the mixer frees those still held, so a sound that
// outlives the backend neither leaks nor frees its chunk after the mixer has gone.
struct Chunks {
    std::set<Mix_Chunk*> live;
};

class MixerSound final : public Sound {
public:
    MixerSound(std::string path, Mix_Chunk* chunk, std::weak_ptr<Chunks> chunks)
        : path_(std::move(path)), chunk_(chunk), chunks_(std::move(chunks)) {}
    ~MixerSound() override {
        auto chunks = chunks_.lock();
        if (chunk_ && chunks && chunks->live.erase(chunk_)) Mix_FreeChunk(chunk_);
    }
    const std::string& path() const override { return path_; }
    // Null when the backend is silent or has closed.
    Mix_Chunk* chunk() const { return chunks_.expired() ? nullptr : chunk_; }

private:
    std::string path_;
    Mix_Chunk* chunk_;
    std::weak_ptr<Chunks> chunks_;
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
        chunks_ = std::make_shared<Chunks>();
        return true;
    }
    ~SdlAudio() override {
        if (chunks_) {
            Mix_HaltChannel(-1);
            for (Mix_Chunk* chunk : chunks_->live)
                Mix_FreeChunk(chunk);
            chunks_.reset();
            Mix_CloseAudio();
        }
        Mix_Quit();
        if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    std::shared_ptr<Sound> loadSound(const std::string& path) override {
        if (!chunks_) {
            if (readBoundedFile(path, kMaxMediaFileBytes, 0).status != BoundedFile::Status::Read)
                return nullptr;
            return std::make_shared<MixerSound>(path, nullptr, std::weak_ptr<Chunks>());
        }
        BoundedFile file = readBoundedFile(path, kMaxMediaFileBytes);
        if (file.status != BoundedFile::Status::Read) return nullptr;
        // A chunk is decoded whole, so the file's bytes can go once it is made.
        Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(file.bytes.data(), int(file.bytes.size())), 1);
        if (!chunk) return nullptr;
        chunks_->live.insert(chunk);
        return std::make_shared<MixerSound>(path, chunk, chunks_);
    }

    void play(const Sound& sound) override {
        auto* s = dynamic_cast<const MixerSound*>(&sound);
        if (!chunks_ || !s || !s->chunk()) return;
        Mix_PlayChannel(-1, s->chunk(), 0); // every channel busy: this one is skipped, as on a phone
    }

private:
    bool subsystem_ = false;
    std::shared_ptr<Chunks> chunks_; // set while the mixer is open
};

} // namespace

std::unique_ptr<AudioBackend> openSdlAudio(std::string& note) {
    auto audio = std::make_unique<SdlAudio>();
    audio->open(note);
    return audio;
}

std::unique_ptr<AudioBackend> silentSdlAudio() {
    return std::make_unique<SdlAudio>();
}

} // namespace engine::sim
