// Every descriptor against its image file: the image's size, a picture in every frame, nothing drawn
// between frames (so descriptor and image agree and linear filtering never bleeds), and the single
// images of the level chooser.
#include "game/images/SheetRegistry.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include "engine/ResourceDir.hpp"

namespace {

const std::string kResources = PLINKORA_RESOURCE_DIR;

// Zero by zero stands for "could not be read", so a missing file shows up as a size mismatch.
struct PngSize {
    int width = 0, height = 0;
};

// The pixel size from the PNG header (signature, then the IHDR chunk), or 0 x 0 when it is no PNG.
PngSize readPngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // 24 bytes reach exactly to the end of the height: 8 of signature, 4 of chunk length, 4 of
    // chunk type at offset 12, the width at 16 and the height at 20. A shorter file fails the read
    // and gives 0 x 0.
    unsigned char h[24] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return {};
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(signature, signature + 8, h) || std::string(reinterpret_cast<char*>(h + 12), 4) != "IHDR")
        return {};
    // PNG stores its numbers with the highest byte first, whatever the machine does: the bytes 0,
    // 0, 2, 0 are 512.
    auto be = [&](int at) {
        return int(h[at]) << 24 | int(h[at + 1]) << 16 | int(h[at + 2]) << 8 | int(h[at + 3]);
    };
    return {be(16), be(20)};
}

// A decoded image as RGBA bytes.
struct Rgba {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    // Four bytes per pixel with alpha last: in an image 4 wide, pixel (1, 1) has its alpha at (4 +
    // 1) * 4 + 3 = 23. Coordinates are not checked, so callers compare the size first.
    std::uint8_t alpha(int x, int y) const { return pixels[(std::size_t(y) * width + x) * 4 + 3]; }
};

// A file that cannot be loaded or converted gives an empty image of size 0 x 0. The surfaces are
// freed on every return path by their deleter.
Rgba decode(const std::string& path) {
    Rgba out;
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> loaded(IMG_Load(path.c_str()), SDL_FreeSurface);
    if (!loaded) return out;
    // RGBA32 means the byte order R, G, B, A on any machine, which alpha() relies on; the loaded
    // file may have another layout or a palette.
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> rgba(
        SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
    if (!rgba) return out;
    out.width = rgba->w;
    out.height = rgba->h;
    out.pixels.resize(std::size_t(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y) {
        // SDL may pad its rows, so the source advances by pitch while the copy is packed at width
        // * 4.
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + std::size_t(y) * rgba->pitch;
        std::copy(row, row + out.width * 4, out.pixels.begin() + std::size_t(y) * out.width * 4);
    }
    return out;
}

std::string imagePath(std::string_view module) {
    return kResources + "/" + std::string(module) + ".png";
}

} // namespace

// Reads only the header, so a wrong size is reported without decoding the picture.
TEST(SheetImage, EachImageHasItsDescriptorsContentSize) {
    for (std::string_view module : game::images::sheetModuleNames()) {
        SCOPED_TRACE(std::string(module));
        const auto& sheet = game::images::loadSheetInfo(module)->getSheet();
        PngSize size = readPngSize(imagePath(module));
        EXPECT_EQ(size.width, sheet.sheetContentWidth);
        EXPECT_EQ(size.height, sheet.sheetContentHeight);
    }
}

TEST(SheetImage, EveryFrameHoldsAPictureAndNothingIsDrawnBetweenFrames) {
    for (std::string_view module : game::images::sheetModuleNames()) {
        SCOPED_TRACE(std::string(module));
        const auto& sheet = game::images::loadSheetInfo(module)->getSheet();
        Rgba image = decode(imagePath(module));
        // Both sizes are asserted because the loops below index the image by the descriptor's
        // coordinates.
        ASSERT_EQ(image.width, sheet.sheetContentWidth) << IMG_GetError();
        ASSERT_EQ(image.height, sheet.sheetContentHeight);

        std::vector<bool> inFrame(std::size_t(image.width) * image.height, false);
        for (std::size_t i = 0; i < sheet.frames.size(); ++i) {
            const auto& r = sheet.frames[i];
            long opaque = 0;
            for (int y = r.y; y < r.y + r.height; ++y)
                for (int x = r.x; x < r.x + r.width; ++x) {
                    inFrame[std::size_t(y) * image.width + x] = true;
                    if (image.alpha(x, y) >= 128) ++opaque;
                }
            // At least one pixel in twenty must be mostly opaque: a 100 x 100 frame needs 500.
            EXPECT_GE(opaque * 20, long(r.width) * r.height) << "frame " << i + 1 << " is (nearly) blank";
        }
        // Stricter than the frame check: even a barely visible pixel counts, since linear
        // filtering could pull it into a neighbouring frame.
        long stray = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (!inFrame[std::size_t(y) * image.width + x] && image.alpha(x, y) != 0) ++stray;
        EXPECT_EQ(stray, 0) << "pixels drawn outside every frame";
    }
}

TEST(SheetImage, IconPacksAreDrawnApart) {
    const int packs[] = {1, 100, 200, 300, 400, 500, 600};
    std::vector<Rgba> images;
    for (int pack : packs)
        images.push_back(decode(kResources + "/images/gameTile" + std::to_string(pack) + ".png"));
    // Compares each pair once, 21 for the seven packs. Two images that both failed to load would
    // be equally empty and fail here.
    for (std::size_t i = 0; i < images.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(images[i].pixels, images[j].pixels) << "packs " << packs[j] << " and " << packs[i];
}

TEST(SingleImage, LockAndStarsHaveDoubleSizeTwinsAndArePictures) {
    for (const char* name : {"lock", "star_off", "star_on"}) {
        SCOPED_TRACE(name);
        std::string one = kResources + "/images/" + name + ".png";
        std::string two = kResources + "/images/" + name + "@2x.png";
        PngSize a = readPngSize(one), b = readPngSize(two);
        // Without these checks two missing files would pass, as 0 is twice 0.
        ASSERT_GT(a.width, 0);
        ASSERT_GT(a.height, 0);
        EXPECT_EQ(b.width, 2 * a.width);
        EXPECT_EQ(b.height, 2 * a.height);
        Rgba image = decode(one);
        long opaque = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                opaque += image.alpha(x, y) >= 128;
        // A fifth of the picture must be mostly opaque: 500 pixels of a 50 x 50 image.
        EXPECT_GE(opaque * 5, long(a.width) * a.height);
    }
}
