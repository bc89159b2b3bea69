#include "engine/JsonReader.hpp"

#include "engine/BoundedFile.hpp"

namespace engine {

JsonFile readJsonFile(const std::string& path, const JsonFileOptions& options) {
    JsonFile result;
    BoundedFile file = readBoundedFile(path, options.maxBytes);
    if (file.status != BoundedFile::Status::Read) {
        result.status = file.status == BoundedFile::Status::Missing ? JsonFile::Status::Missing
                                                                    : JsonFile::Status::Unreadable;
        result.problem = std::move(file.problem);
        return result;
    }
    JsonText text = readJson(file.bytes, options.maxDepth);
    if (!text.value) {
        result.status = JsonFile::Status::Unreadable;
        result.problem = path + ": " + text.problem;
        return result;
    }
    result.status = JsonFile::Status::Read;
    result.value = std::move(*text.value);
    return result;
}

} // namespace engine
