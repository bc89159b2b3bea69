#include "engine/BoundedFile.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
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

// Reads until `into` is full or the file ends; the bytes read, or -1 with errno set.
ssize_t readFully(int fd, char* into, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, into + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += std::size_t(n);
    }
    return ssize_t(done);
}

} // namespace

BoundedFile readBoundedFile(const std::string& path, std::size_t maxBytes, std::size_t firstBytes) {
    BoundedFile result;
    auto unreadable = [&](const std::string& why) {
        result.status = BoundedFile::Status::Unreadable;
        result.bytes.clear();
        result.bytes.shrink_to_fit();
        result.problem = path + ": " + why;
        return result;
    };
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    // Without O_NONBLOCK, opening a pipe with no writer would wait for one for ever.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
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
    if (!S_ISREG(info.st_mode)) return unreadable("not a regular file");
    if (info.st_size < 0 || std::uintmax_t(info.st_size) > maxBytes) return unreadable(tooLarge);

    const std::size_t wanted = std::min(std::size_t(info.st_size), firstBytes);
    result.bytes.resize(wanted);
    const ssize_t got = readFully(file.fd, result.bytes.data(), wanted);
    if (got < 0) return unreadable(std::string("cannot read it: ") + std::strerror(errno));
    result.bytes.resize(std::size_t(got)); // it shrank while it was read
    if (std::size_t(got) == wanted && wanted < firstBytes) {
        // It may have grown since it was examined: what was added is held to the same bound.
        char buffer[1 << 14];
        for (;;) {
            const ssize_t n = readFully(file.fd, buffer, sizeof buffer);
            if (n < 0) return unreadable(std::string("cannot read it: ") + std::strerror(errno));
            if (n == 0) break;
            const std::size_t take = std::min(std::size_t(n), firstBytes - result.bytes.size());
            if (result.bytes.size() + take > maxBytes) return unreadable(tooLarge);
            result.bytes.append(buffer, take);
            if (result.bytes.size() == firstBytes) break;
        }
    }
    result.status = BoundedFile::Status::Read;
    return result;
}

} // namespace engine
