// A fresh folder under the system's temp directory for one test, removed with everything in it
// when the test ends.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace hubtest {

class TempDir {
public:
    // Two random numbers go into the name, so test processes running at the same time get folders
    // of their own.
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("plinkora-hub-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // With an error code remove_all reports failure without throwing; an exception leaving a
        // destructor would end the test process.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would own the same folder, and the first of the two to die would delete it under the
    // other.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string path() const { return path_.string(); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    void write(const std::string& name, const std::string& content) const {
        // The name may hold subfolders: for "a/b.txt" the folder a is created first, as ofstream
        // creates none.
        std::filesystem::create_directories((path_ / name).parent_path());
        std::ofstream(path_ / name, std::ios::binary) << content;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

private:
    std::filesystem::path path_;
};

} // namespace hubtest
