#include "engine/JsonReader.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

// Closes the descriptor on every way out.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

JsonFile readJsonFile(const std::string& path, const JsonFileOptions& options) {
    JsonFile result;
    auto unreadable = [&](const std::string& why) {
        result.status = JsonFile::Status::Unreadable;
        result.problem = path + ": " + why;
        return result;
    };
    // Without O_NONBLOCK, opening a pipe with no writer would wait for one for ever.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | (options.regularFileOnly ? O_NONBLOCK : 0))};
    if (file.fd < 0) {
        if (errno == ENOENT) {
            result.problem = path + ": no such file";
            return result;
        }
        return unreadable(std::string("cannot open it: ") + std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0)
        return unreadable(std::string("cannot examine it: ") + std::strerror(errno));
    if (options.regularFileOnly && !S_ISREG(info.st_mode)) return unreadable("not a regular file");
    if (S_ISREG(info.st_mode) && std::size_t(info.st_size) > options.maxBytes)
        return unreadable("larger than " + std::to_string(options.maxBytes) + " bytes");

    std::string content;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return unreadable(std::string("cannot read it: ") + std::strerror(errno));
        }
        if (n == 0) break;
        // A file that grows while it is read, or a pipe, is held to the same bound.
        if (content.size() + std::size_t(n) > options.maxBytes)
            return unreadable("larger than " + std::to_string(options.maxBytes) + " bytes");
        content.append(buffer, std::size_t(n));
    }
    JsonText text = readJson(content, options.maxDepth);
    if (!text.value) return unreadable(text.problem);
    result.status = JsonFile::Status::Read;
    result.value = std::move(*text.value);
    return result;
}

} // namespace engine
