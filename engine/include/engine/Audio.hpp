// Sound through an audio backend: loadSound(path) gives a loaded sound, or null when the file cannot
// be loaded; play(sound) plays it once. The SDL mixer implements it in the desktop runner;
// NullAudioBackend is silent (a sound "loads" when its file can be opened) and counts what it was
// asked to play. The Runtime owns the backend; sounds are shared by whoever loaded them, and a
// backend must keep a sound that outlives it harmless to release.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Sound {
public:
    virtual ~Sound() = default;
    virtual const std::string& path() const = 0;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::shared_ptr<Sound> loadSound(const std::string& path) = 0;
    virtual void play(const Sound& sound) = 0;
};

class NullAudioBackend : public AudioBackend {
public:
    std::shared_ptr<Sound> loadSound(const std::string& path) override;
    void play(const Sound& sound) override { played.push_back(sound.path()); }
    std::vector<std::string> played; // paths, in order
};

} // namespace engine
