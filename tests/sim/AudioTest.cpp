#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/sim/SdlAudio.hpp"

namespace {

const std::string kTone = std::string(PLINKORA_SIM_TEST_DIR) + "/data/tone.mp3";
const std::string kNotSound = std::string(PLINKORA_SIM_TEST_DIR) + "/CMakeLists.txt";

// Paths that name no sound file and must be refused at once: a pipe with no writer would block
// the open for ever, a device would never end.
struct NotFiles {
    std::string pipe = (std::filesystem::temp_directory_path() / ("sim-audio-pipe-" + std::to_string(getpid())))
                           .string();
    NotFiles() { ::mkfifo(pipe.c_str(), 0600); }
    ~NotFiles() { ::unlink(pipe.c_str()); }
    std::vector<std::string> paths() const { return {pipe, "/dev/zero", "/tmp"}; }
};

TEST(SdlAudio, LoadsMp3AndRefusesWhatIsNotSound) {
    std::string note;
    auto audio = engine::sim::openSdlAudio(note);
    ASSERT_TRUE(note.empty()) << "the dummy driver should open: " << note;
    auto tone = audio->loadSound(kTone);
    ASSERT_TRUE(tone);
    EXPECT_EQ(tone->path(), kTone);
    audio->play(*tone);
    audio->play(*tone);
    EXPECT_EQ(audio->loadSound("/nonexistent/click.mp3"), nullptr);
    EXPECT_EQ(audio->loadSound(kNotSound), nullptr);
    for (const std::string& path : NotFiles().paths())
        EXPECT_EQ(audio->loadSound(path), nullptr) << path;
}

TEST(SdlAudio, WithoutADeviceTheGameRunsSilent) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string note;
    auto audio = engine::sim::openSdlAudio(note);
    if (before)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");

    EXPECT_FALSE(note.empty());
    auto tone = audio->loadSound(kTone);
    ASSERT_TRUE(tone) << "a readable file still counts as loaded";
    audio->play(*tone);
    EXPECT_EQ(audio->loadSound("/nonexistent/click.mp3"), nullptr);
    for (const std::string& path : NotFiles().paths())
        EXPECT_EQ(audio->loadSound(path), nullptr) << path;
}

TEST(SdlAudio, TheSilentBackendLoadsSoundsWithoutOpeningADevice) {
    auto audio = engine::sim::silentSdlAudio();
    auto tone = audio->loadSound(kTone);
    ASSERT_TRUE(tone);
    audio->play(*tone);
    EXPECT_EQ(audio->loadSound("/nonexistent/click.mp3"), nullptr);
    // No device, so closing it has no buffers to wait for.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST(SdlAudio, SoundOutlivingTheBackendIsHarmless) {
    std::string note;
    auto audio = engine::sim::openSdlAudio(note);
    auto tone = audio->loadSound(kTone);
    ASSERT_TRUE(tone);
    audio.reset();
    tone.reset(); // freeing a sound after its mixer has closed must not touch the closed mixer
}

} // namespace
