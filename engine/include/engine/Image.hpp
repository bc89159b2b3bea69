// An image from a single file, at its natural size (1 content unit per pixel of the file) or at a
// size given in content units; tinted by its fill colour. newImageRect images use a suffixed variant
// (AppConfig) on dense screens. An image whose file cannot be read is an empty object that draws nothing.
// Made by newImage / newImageRect (Display.hpp).
#pragma once

#include <string>

#include "engine/DisplayObject.hpp"

namespace engine {

class Image : public DisplayObject {
public:
    // `resolvedPath` is the file actually drawn (after the image-suffix rule).
    Image(std::weak_ptr<DisplayContext> context, std::string resolvedPath, float width, float height);

    const std::string& path() const { return path_; }
    // Whether the file could be read.
    bool loaded() const;
    void draw(DrawContext& dc, const Affine& toPixels, float alpha) const override;

private:
    std::string path_;
};

} // namespace engine
