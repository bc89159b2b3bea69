// The shipped sounds decode, are short, and are not silent.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include "engine/ResourceDir.hpp"

// Opens the mixer on the dummy driver, loads each sound through it and measures the decoded
// samples for length and peak. The length is worked out from the rate and channel count the mixer
// reports, and the format must be signed 16-bit, since the buffer is read as such.
TEST(SoundFile, ClickAndMergeDecodeAsShortAudibleSounds) {
    setenv("SDL_AUDIODRIVER", "dummy", 0); // decoding needs an open device, not a sound card
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 512), 0) << Mix_GetError();
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    ASSERT_EQ(format, AUDIO_S16SYS);

    struct Case {
        const char* file;
        double maxSeconds;
    };
    for (const Case& c : {Case{"sounds/click.mp3", 0.15}, Case{"sounds/merge.mp3", 0.8}}) {
        SCOPED_TRACE(c.file);
        Mix_Chunk* chunk = Mix_LoadWAV((std::string(PLINKORA_RESOURCE_DIR) + "/" + c.file).c_str());
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        const auto* samples = reinterpret_cast<const std::int16_t*>(chunk->abuf);
        std::size_t count = chunk->alen / sizeof(std::int16_t);
        // The sample count covers all channels, hence both divisions: at 44100 Hz mono, 6615
        // samples last 0.15 s, the click's limit.
        double seconds = double(count) / channels / rate;
        int peak = 0;
        // Widened to int before abs, so -32768 gives 32768 instead of overflowing 16 bits.
        for (std::size_t i = 0; i < count; ++i)
            peak = std::max(peak, std::abs(int(samples[i])));
        EXPECT_GT(seconds, 0.02);
        EXPECT_LT(seconds, c.maxSeconds);
        EXPECT_GT(peak, 3000) << "too quiet to hear";
        EXPECT_LT(peak, 32000) << "clipped";
        Mix_FreeChunk(chunk);
    }
    Mix_CloseAudio();
    SDL_Quit();
}
