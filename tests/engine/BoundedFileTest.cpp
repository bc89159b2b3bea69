/*
 * Writes small files into a temporary folder and reads them back through readBoundedFile, checking
 * status, bytes and problem text together. One test covers regular files on both sides of the size
 * bound; the other covers paths that are missing or lead to something other than a regular file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "TestFolder.hpp"
#include "engine/BoundedFile.hpp"

namespace {

namespace fs = std::filesystem;
using enginetest::TestFolder;
using engine::BoundedFile;
using engine::readBoundedFile;
using ::testing::HasSubstr;

TEST(BoundedFile, ARegularFileIsReadWholeUpToItsBound) {
    TestFolder dir("bounded-file");
    const std::string bytes = std::string("a\0b", 3) + std::string(61, 'c'); // 64 bytes, a NUL inside
    const std::string path = dir.write("f.bin", bytes);

    auto whole = readBoundedFile(path, 64);
    EXPECT_EQ(whole.status, BoundedFile::Status::Read);
    EXPECT_TRUE(whole.bytes == bytes);
    EXPECT_EQ(whole.problem, "");

    // The third argument caps how many bytes come back, while the second still limits the file's
    // own size.
    auto start = readBoundedFile(path, 64, 5);
    EXPECT_EQ(start.status, BoundedFile::Status::Read);
    EXPECT_TRUE(start.bytes == bytes.substr(0, 5));
    EXPECT_EQ(readBoundedFile(path, 64, 1000).bytes.size(), 64u) << "a short file is read whole";
    EXPECT_EQ(readBoundedFile(dir.write("empty", ""), 64).status, BoundedFile::Status::Read);

    // One byte under the file's 64, so the read is refused outright and no partial content comes
    // back.
    auto over = readBoundedFile(path, 63);
    EXPECT_EQ(over.status, BoundedFile::Status::Unreadable);
    EXPECT_EQ(over.problem, path + ": larger than 63 bytes");
    EXPECT_EQ(over.bytes, "");
    EXPECT_EQ(readBoundedFile(path, 63, 5).status, BoundedFile::Status::Unreadable)
        << "the bound holds for the file, not for what is asked of it";
}

TEST(BoundedFile, AnythingButARegularFileIsRefusedAtOnce) {
    TestFolder dir("bounded-file");
    auto missing = readBoundedFile(dir / "missing", 64);
    EXPECT_EQ(missing.status, BoundedFile::Status::Missing);
    EXPECT_EQ(missing.problem, dir / "missing" + ": no such file");

    fs::create_directory(dir / "folder");
    // Asserted because without the pipe the loop below would meet a missing path instead.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    // A pipe with no writer would block an open for ever; the devices never end.
    for (const std::string& path : {dir / "folder", dir / "pipe", std::string("/dev/zero"),
                                    std::string("/dev/urandom"), std::string("/dev/null")}) {
        auto read = readBoundedFile(path, std::size_t(1) << 20);
        EXPECT_EQ(read.status, BoundedFile::Status::Unreadable) << path;
        EXPECT_EQ(read.problem, path + ": not a regular file");
    }
    // A path that runs through a regular file fails to open with a different system error than a
    // missing name, so the text differs too.
    EXPECT_THAT(readBoundedFile(dir.write("f", "x") + "/below", 64).problem, HasSubstr("cannot open it"));
}

} // namespace
