// The one way the engine and the game read a file whole: JSON documents, the input script, the
// translation file, images, sounds and fonts. Only a regular file is read (a pipe or a device could
// block the one thread or never end), only up to a bound, and into one buffer of the file's own
// size. The bytes belong to the caller.
#pragma once

#include <cstddef>
#include <limits>
#include <string>

namespace engine {

// The bound of a settings file (the game's own, its ad networks', the simulated ads'): they are
// written by hand and hold a few kilobytes, and parsed, JSON takes some twenty times its size.
inline constexpr std::size_t kMaxSettingsFileBytes = std::size_t(1) << 20;
// The bound of an image, sound or font file: far above anything the game ships.
inline constexpr std::size_t kMaxMediaFileBytes = std::size_t(64) << 20;

struct BoundedFile {
    enum class Status { Read, Missing, Unreadable };
    Status status = Status::Missing;
    std::string bytes;   // the file's content when Read
    std::string problem; // why it is Missing or Unreadable, naming the path
};

// Reads the file at `path`, or its first `firstBytes` bytes when that is fewer. Missing means there
// is no such file; anything else that keeps it from being read (no access, not a regular file,
// larger than `maxBytes`, a read error) is Unreadable. Opening never waits for a writer.
BoundedFile readBoundedFile(const std::string& path, std::size_t maxBytes,
                            std::size_t firstBytes = std::numeric_limits<std::size_t>::max());

} // namespace engine
