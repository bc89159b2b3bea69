// The stage: the root of the display tree, the background colour, the content area fitted onto the
// screen's pixels by the configured scale mode, and the drawing of the tree through the render backend.
// It redraws only when something changed since the last frame. It also holds the texture cache
// (images by path, texts, rasterised shapes), which it empties before the backend goes. Owned by the
// Runtime for the run; the backend must outlive it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/AppConfig.hpp"
#include "engine/Color.hpp"
#include "engine/ContentArea.hpp"
#include "engine/Group.hpp"
#include "engine/RenderBackend.hpp"

namespace engine {

struct StageConfig {
    int screenWidth = 360;               // pixels
    int screenHeight = 640;              // pixels
    int safeAreaTop = 0;                 // pixels hidden under the status bar or notch
    std::string resourceDirectory = "."; // where relative image and font paths are looked up
    ContentSize content;                 // content units
    ScaleMode scale = ScaleMode::Letterbox;
    std::vector<ImageSuffix> imageSuffixes;
};

class Stage {
public:
    Stage(RenderBackend& backend, StageConfig config);
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    Group& root() { return *root_; }
    const std::shared_ptr<Group>& rootPtr() const { return root_; }
    // The bottom child of the root, in which the scene manager shows scene views; everything the game
    // puts on the root itself lies above every scene.
    Group& sceneLayer() { return *sceneLayer_; }
    // A group that belongs to this stage but is not on it (yet).
    std::shared_ptr<Group> createGroup();

    const ContentArea& contentArea() const { return area_; }
    int contentWidth() const { return area_.width; }
    int contentHeight() const { return area_.height; }
    float contentScale() const { return area_.scale; } // pixels per content unit
    // The content units the whole screen spans, letterbox bars included (less than the content area
    // where zoomEven cuts it off).
    float actualContentWidth() const;
    float actualContentHeight() const;
    // The y, in content units, of the screen's top edge and of the top edge of its safe area.
    float screenOriginY() const;
    float screenOriginX() const;
    float safeAreaTop() const;
    int screenWidth() const { return config_.screenWidth; }
    int screenHeight() const { return config_.screenHeight; }

    void setBackgroundColor(Color c);
    Color backgroundColor() const { return background_; }

    // Resolves a resources-relative image path (absolute paths stay); with allowDoubleSize, the
    // "<name><suffix>.png" file of the highest image suffix whose scale the content scale reaches,
    // when that file exists.
    std::string imagePath(const std::string& path, bool allowDoubleSize) const;
    const std::string& resourceDirectory() const { return config_.resourceDirectory; }

    // Whether anything changed since the last drawn frame.
    bool needsRender() const;
    void invalidate(); // forces the next render (after the window was exposed, say)
    // Draws the tree if anything changed; true when it drew.
    bool render();
    void renderNow();
    // Makes what the object and everything in it would draw where they stand now (decoded images,
    // scaled copies, texts, shapes) without drawing a pixel, whatever their alpha, so that the frame
    // that first shows them only draws. A scene's view is prepared this way as it is put on stage.
    void prepare(const DisplayObject& object);
    // Has these image files (resources-relative, as for imagePath) decoded away from the frames, so
    // that the first frame to draw one does not wait for it.
    void prefetchImages(const std::vector<std::string>& paths, bool allowDoubleSize);
    uint64_t framesDrawn() const { return framesDrawn_; }
    // The current picture of the stage as a PNG file (drawn first if it is out of date).
    bool savePng(const std::string& path);
    Bitmap readPixels();

    size_t cachedTextureCount() const;
    RenderBackend& backend() { return backend_; }
    const std::shared_ptr<DisplayContext>& context() const { return context_; }

private:
    RenderBackend& backend_;
    StageConfig config_;
    ContentArea area_;
    Color background_ = kBlack;
    std::shared_ptr<DisplayContext> context_;
    std::shared_ptr<Group> root_;
    std::shared_ptr<Group> sceneLayer_;
    uint64_t framesDrawn_ = 0;
};

} // namespace engine
