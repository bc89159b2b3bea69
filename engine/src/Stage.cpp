/*
 * Holds the tree of display objects and draws it to the backend in screen pixels. The constructor
 * fills a shared context with the backend, the scale and the resource settings; groups made here
 * get that context, and a change marks it dirty. render() draws when the mark is set, while
 * savePng() and readPixels() also draw if there has been no frame yet.
 */
#include "engine/Stage.hpp"

#include "DisplayContext.hpp"

namespace engine {

namespace {

// From content units to the screen's pixels.
Affine contentToPixels(const ContentArea& area) {
    return Affine::translate(area.offsetX, area.offsetY) * Affine::scale(area.scale, area.scale);
}

} // namespace

Stage::Stage(RenderBackend& backend, StageConfig config)
    : backend_(backend), config_(std::move(config)),
      area_(ContentArea::fit(config_.content, config_.scale, config_.screenWidth, config_.screenHeight)),
      context_(std::make_shared<DisplayContext>()) {
    context_->backend = &backend_;
    context_->scale = area_.scale;
    context_->setImageSuffixes(config_.imageSuffixes);
    context_->resourceDir = config_.resourceDirectory;
    root_ = std::make_shared<Group>(context_);
    root_->markAsStageRoot();
    sceneLayer_ = std::make_shared<Group>(context_);
    root_->insert(sceneLayer_);
}

Stage::~Stage() {
    // Textures must go before the backend that made them; objects that outlive the stage only ever
    // held them weakly.
    context_->cache.clear();
    // The sign to surviving objects that the stage is gone: Text, for one, then stops measuring
    // and keeps its last size.
    context_->backend = nullptr;
}

std::shared_ptr<Group> Stage::createGroup() {
    return std::make_shared<Group>(context_);
}

// The whole screen in content units: 640 pixels at a scale of 2 are 320.
float Stage::actualContentWidth() const {
    return config_.screenWidth / area_.scale;
}
float Stage::actualContentHeight() const {
    return config_.screenHeight / area_.scale;
}
float Stage::screenOriginX() const {
    return area_.toContentX(0);
}
float Stage::screenOriginY() const {
    return area_.toContentY(0);
}
// Converted as a position, not a length: the result is the content y of that pixel row.
float Stage::safeAreaTop() const {
    return area_.toContentY(float(config_.safeAreaTop));
}

void Stage::setBackgroundColor(Color c) {
    if (c == background_) return;
    background_ = c;
    context_->dirty = true;
}

std::string Stage::imagePath(const std::string& path, bool allowDoubleSize) const {
    return context_->imagePath(path, allowDoubleSize);
}

bool Stage::needsRender() const {
    return context_->dirty;
}
void Stage::invalidate() {
    context_->dirty = true;
}

bool Stage::render() {
    if (!context_->dirty) return false;
    renderNow();
    return true;
}

void Stage::renderNow() {
    // Cleared before drawing, so that a change marked during the draw still calls for another
    // frame.
    context_->dirty = false;
    backend_.beginFrame(background_);
    DrawContext dc{backend_, *context_, backend_.outputSize(), std::nullopt};
    backend_.setClip(std::nullopt);
    // A hidden root still yields a frame, filled with the background alone.
    if (root_->isVisible() && root_->alpha() > 0) {
        root_->draw(dc, contentToPixels(area_) * root_->localTransform(), root_->alpha());
    }
    backend_.setClip(std::nullopt);
    backend_.endFrame();
    context_->cache.endFrame();
    ++framesDrawn_;
}

void Stage::prepare(const DisplayObject& object) {
    if (!object.isVisible()) return;
    DrawContext dc{backend_, *context_, backend_.outputSize(), std::nullopt, true};
    // Passes alpha 1 whatever the object's own: SceneManager calls this at alpha 0, where
    // Text::draw() would return before making its texture.
    object.draw(dc, contentToPixels(area_) * object.contentTransform(), 1.0f);
}

void Stage::prefetchImages(const std::vector<std::string>& paths, bool allowDoubleSize) {
    std::vector<std::string> files;
    for (const std::string& p : paths)
        if (std::string file = context_->imagePath(p, allowDoubleSize); !context_->cache.hasImage(file))
            files.push_back(std::move(file));
    backend_.prefetchImages(files);
}

bool Stage::savePng(const std::string& path) {
    // Brings the picture up to date first; this clears the mark, so the next render() has nothing
    // to do unless something changes.
    if (context_->dirty || framesDrawn_ == 0) renderNow();
    return backend_.savePng(path);
}

Bitmap Stage::readPixels() {
    if (context_->dirty || framesDrawn_ == 0) renderNow();
    return backend_.readPixels();
}

size_t Stage::cachedTextureCount() const {
    return context_->cache.size();
}

} // namespace engine
