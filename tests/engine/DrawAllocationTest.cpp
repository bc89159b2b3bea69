// Redrawing a screen whose objects have not changed must not allocate: a frame at 60 per second
// that builds strings or maps for every text and shape pays for it in every frame. Every allocation
// of this test program is counted.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include <gtest/gtest.h>

#include "TestSupport.hpp"
#include "engine/Display.hpp"
#include "engine/Runtime.hpp"

namespace {
std::atomic<size_t> gAllocations{0};
}

// The replacements pair malloc with free; GCC cannot see that through inlined library code. The
// nothrow form (std::stable_sort's buffer) is replaced too, or its memory would reach our delete
// from the sanitizer's allocator.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++gAllocations;
    return std::malloc(size ? size : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace engine;

TEST(DrawAllocations, RedrawingUnchangedObjectsAllocatesNothing) {
    const auto dir = std::filesystem::temp_directory_path() / "engine-draw-allocations";
    enginetest::writePngHeader(dir / "tiles.png", 256, 256);
    RuntimeConfig config = enginetest::screen(640, 960);
    config.resourceDirectory = dir.string();
    Runtime rt(std::move(config));
    Group& root = rt.stage().root();
    newText(root, TextOptions{.text = "a label long enough to live outside the string", .fontSize = 14});
    newText(root, TextOptions{.text = "wrapped in an area of its own width", .x = 100, .width = 80,
                              .align = TextAlign::Center});
    auto box = newRoundedRect(root, 100, 200, 80, 40, 6);
    box->setStrokeWidth(2);
    box->setStrokeColor(kBlack);
    newCircle(root, 50, 300, 12);
    newRect(root, 160, 240, 300, 300)->setAlpha(0.2f);
    auto line = newLine(root, 10, 10, 100, 40);
    line->append(150, 10);
    auto sheet = ImageSheet::create("tiles.png", SheetOptions{{{0, 0, 64, 64}}, 256, 256});
    newSprite(root, sheet, 1, 50, 50)->setPosition(200, 400);

    // The first frames make the textures and size the frame's buffers.
    for (int i = 0; i < 3; ++i)
        rt.stage().renderNow();
    const size_t before = gAllocations.load();
    for (int i = 0; i < 60; ++i)
        rt.stage().renderNow();
    EXPECT_EQ(gAllocations.load() - before, 0u);
    std::filesystem::remove_all(dir);
}

} // namespace
