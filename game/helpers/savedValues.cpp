#include "game/helpers/savedValues.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "engine/JsonReader.hpp"

namespace game {

SavedValues::SavedValues(std::string path) : path_(std::move(path)) {}

void SavedValues::load() {
    if (loaded_) return;
    loaded_ = true;
    table_ = nlohmann::json::object();
    // A pipe or a device under the file's name could block the start for ever: only a regular
    // file is read.
    engine::JsonFile file = engine::readJsonFile(path_, {.regularFileOnly = true});
    if (file.status == engine::JsonFile::Status::Missing) return;
    std::string why = file.problem;
    if (file.status == engine::JsonFile::Status::Read) {
        if (file.value.is_object()) {
            table_ = std::move(file.value);
            return;
        }
        why = path_ + ": not a JSON object";
    }
    // The values start empty, and the next save would overwrite the file: it is moved aside first,
    // so the player's choices in it can still be recovered.
    const std::string kept = path_ + kUnreadableSuffix;
    if (std::rename(path_.c_str(), kept.c_str()) == 0)
        loadProblem_ = why + "; the saved values start empty, the file is kept as " + kept;
    else
        loadProblem_ = why + "; the saved values start empty, and it could not be kept as " + kept + ": " +
                       std::strerror(errno);
}

std::optional<nlohmann::json> SavedValues::get(const std::string& key) {
    load();
    auto found = table_.find(key);
    if (found == table_.end()) return std::nullopt;
    return *found;
}

std::optional<nlohmann::json> SavedValues::set(const std::string& key, std::optional<nlohmann::json> value,
                                               bool save) {
    load();
    if (value && !value->is_null())
        table_[key] = std::move(*value);
    else
        table_.erase(key);
    if (save) lastWriteOk_ = write();
    return get(key);
}

namespace {

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

} // namespace

bool SavedValues::write() {
    // The new content goes to a file of its own and replaces the old one only once it is whole on
    // disk, so a crash or a full disk mid-write leaves the previous file as it was.
    const std::string temp = path_ + kTempSuffix;
    // Texts that are not valid UTF-8 are written with replacement characters rather than failing.
    const std::string bytes = table_.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Created afresh, never through a link someone left under the temporary name; a temporary left
    // by an earlier run that died mid-save is removed first.
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(temp.c_str(), flags, 0644);
    if (fd < 0 && errno == EEXIST && ::unlink(temp.c_str()) == 0) fd = ::open(temp.c_str(), flags, 0644);
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = std::rename(temp.c_str(), path_.c_str()) == 0;
    if (!ok) {
        std::remove(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const auto slash = path_.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : path_.substr(0, slash + 1);
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

} // namespace game
