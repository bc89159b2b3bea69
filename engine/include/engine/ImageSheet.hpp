// An image sheet: one image file holding many pictures (frames), and the rectangle of each frame in
// pixels of the 1x image, numbered from 1. The 1x content size tells the engine how to map frames
// onto a suffixed, larger variant (such as "@2x") that it draws instead on dense screens. A frame's
// size in content units is its 1x pixel size. An immutable value, shared by the sprites drawn from it; the
// stage caches the image's texture by path.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Geometry.hpp"

namespace engine {

struct SheetOptions {
    std::vector<PixelRect> frames; // frame 1 first
    int sheetContentWidth = 0;     // pixels of the 1x image; 0: take the loaded image's own size
    int sheetContentHeight = 0;
};

class ImageSheet {
public:
    // The path is resources-relative (or absolute) and names the 1x image.
    ImageSheet(std::string path, SheetOptions options);
    static std::shared_ptr<const ImageSheet> create(std::string path, SheetOptions options) {
        return std::make_shared<const ImageSheet>(std::move(path), std::move(options));
    }

    const std::string& path() const { return path_; }
    int frameCount() const { return int(options_.frames.size()); }
    bool hasFrame(int number) const { return number >= 1 && number <= frameCount(); }
    // The frame's rectangle in 1x pixels; a zero rectangle for a number out of range.
    PixelRect frame(int number) const;
    int contentWidth() const { return options_.sheetContentWidth; }
    int contentHeight() const { return options_.sheetContentHeight; }

private:
    std::string path_;
    SheetOptions options_;
};

} // namespace engine
