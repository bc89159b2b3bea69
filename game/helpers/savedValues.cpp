#include "game/helpers/savedValues.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace game {

namespace {

std::string keptName(const std::string& path, int n) {
    std::string name = path + SavedValues::kUnreadableSuffix;
    if (n > 1) name += "." + std::to_string(n);
    return name;
}

// Moves `from` to the name `to` only while nothing else has that name, so an earlier kept copy is
// never replaced. Returns 0, EEXIST when the name is taken, or why it failed.
int moveToAFreeName(const std::string& from, const std::string& to) {
    // A hard link is made only under a free name, in one step.
    if (::link(from.c_str(), to.c_str()) == 0) {
        // The copy is kept even should the old name stay: the next save replaces that name only.
        ::unlink(from.c_str());
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    // A folder, or a file system without hard links: look, then rename.
    struct stat info {};
    if (::lstat(to.c_str(), &info) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

} // namespace

SavedValues::SavedValues(std::string path) : path_(std::move(path)) {}

void SavedValues::load() {
    if (loaded_) return;
    loaded_ = true;
    table_ = nlohmann::json::object();
    // A pipe or a device under the file's name could block the start for ever: only a regular
    // file is read.
    engine::JsonFile file = engine::readJsonFile(path_, {.maxBytes = kMaxFileBytes});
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
    int error = EEXIST;
    for (int n = 1; n <= kMaxKeptCopies && error == EEXIST; ++n) {
        const std::string kept = keptName(path_, n);
        error = moveToAFreeName(path_, kept);
        if (error == 0) {
            loadProblem_ = why + "; the saved values start empty, the file is kept as " + kept;
            return;
        }
    }
    // Nowhere to keep it: it stays where it is, and this run's values live in memory only.
    const std::string reason = error == EEXIST ? "every name from " + keptName(path_, 1) + " to " +
                                                     keptName(path_, kMaxKeptCopies) + " is taken"
                                               : std::string(std::strerror(error));
    loadProblem_ = why + "; the saved values start empty, and no copy of it could be kept (" + reason +
                   "), so it is not saved over in this run";
    keepsOriginal_ =
        path_ + " is not saved over in this run: it could not be read and no copy of it could be kept";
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
    if (save) writeProblem_ = write();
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

// Why a save failed, with the reason the call just made gave: errno is read before anything that
// could change it.
std::string failure(const char* before, const std::string& name, const char* after = "") {
    const int error = errno;
    return std::string("not saved: ") + before + name + after + ": " + std::strerror(error);
}

} // namespace

std::string SavedValues::write() {
    if (!keepsOriginal_.empty()) return keepsOriginal_;
    // Texts that are not valid UTF-8 are written with replacement characters rather than failing.
    const std::string bytes = table_.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // A file the next start would refuse is never written: the previous one stays.
    if (bytes.size() > kMaxFileBytes)
        return path_ + " keeps its previous content: the saved values take " + std::to_string(bytes.size()) +
               " bytes, more than the " + std::to_string(kMaxFileBytes) + " a saved file may hold";

    // The new content goes to a file of its own and replaces the old one only once it is whole on
    // disk, so a crash or a full disk mid-write leaves the previous file as it was.
    const std::string temp = path_ + kTempSuffix;
    // Created afresh, never through a link someone left under the temporary name. Whatever lies
    // there is left over from a run that died mid-save and is removed first; a folder only when it
    // is empty, so nothing in it is ever lost.
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(temp.c_str(), flags, 0644);
    if (fd < 0 && errno == EEXIST) {
        const bool cleared = ::unlink(temp.c_str()) == 0 ||
                             ((errno == EISDIR || errno == EPERM) && ::rmdir(temp.c_str()) == 0);
        if (!cleared) return failure("", temp, " is in the way and cannot be removed");
        fd = ::open(temp.c_str(), flags, 0644);
    }
    if (fd < 0) return failure("cannot create ", temp);
    std::string problem;
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) problem = failure("cannot write ", temp);
    if (::close(fd) != 0 && problem.empty()) problem = failure("cannot write ", temp);
    if (problem.empty() && std::rename(temp.c_str(), path_.c_str()) != 0)
        problem = failure("cannot replace ", path_);
    if (!problem.empty()) {
        std::remove(temp.c_str());
        return problem;
    }
    // Make the rename itself durable.
    const auto slash = path_.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : path_.substr(0, slash + 1);
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

} // namespace game
