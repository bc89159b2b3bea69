#include "engine/Audio.hpp"

#include "engine/BoundedFile.hpp"

namespace engine {

namespace {
class SilentSound : public Sound {
public:
    explicit SilentSound(std::string path) : path_(std::move(path)) {}
    const std::string& path() const override { return path_; }

private:
    std::string path_;
};
} // namespace

std::shared_ptr<Sound> NullAudioBackend::loadSound(const std::string& path) {
    if (readBoundedFile(path, kMaxMediaFileBytes, 0).status != BoundedFile::Status::Read) return nullptr;
    return std::make_shared<SilentSound>(path);
}

} // namespace engine
