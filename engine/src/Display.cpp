/*
 * Builds display objects and places them in a parent group in one call. The factories take the
 * drawing context from the parent, create the object, set a position or size where one applies,
 * and finish in a shared helper that inserts it. Images also have their path resolved here, and
 * one form measures the file to find its size.
 */
#include "engine/Display.hpp"

#include "DisplayContext.hpp"

namespace engine {

namespace {
// The group stores its own copy of the pointer, so the object stays on display even if the caller
// drops the returned one.
template <typename T> std::shared_ptr<T> adopt(Group& parent, std::shared_ptr<T> object) {
    parent.insert(object);
    return object;
}
} // namespace

std::shared_ptr<Group> newGroup(Group& parent) {
    return adopt(parent, std::make_shared<Group>(parent.context()));
}

std::shared_ptr<Rect> newRect(Group& parent, float x, float y, float width, float height) {
    auto r = std::make_shared<Rect>(parent.context(), width, height);
    r->setPosition(x, y);
    return adopt(parent, r);
}

std::shared_ptr<RoundedRect> newRoundedRect(Group& parent, float x, float y, float width, float height,
                                            float cornerRadius) {
    auto r = std::make_shared<RoundedRect>(parent.context(), width, height, cornerRadius);
    r->setPosition(x, y);
    return adopt(parent, r);
}

std::shared_ptr<Circle> newCircle(Group& parent, float x, float y, float radius) {
    auto c = std::make_shared<Circle>(parent.context(), radius);
    c->setPosition(x, y);
    return adopt(parent, c);
}

// The end points go to the constructor as they are, and no position is set here.
std::shared_ptr<Line> newLine(Group& parent, float x1, float y1, float x2, float y2) {
    return adopt(parent, std::make_shared<Line>(parent.context(), Vec2{x1, y1}, Vec2{x2, y2}));
}

std::shared_ptr<Text> newText(Group& parent, const TextOptions& options) {
    return adopt(parent, std::make_shared<Text>(parent.context(), options));
}

std::shared_ptr<Sprite> newSprite(Group& parent, std::shared_ptr<const ImageSheet> sheet, int frame) {
    return adopt(parent, std::make_shared<Sprite>(parent.context(), std::move(sheet), frame));
}

std::shared_ptr<Sprite> newSprite(Group& parent, std::shared_ptr<const ImageSheet> sheet, int frame,
                                  float width, float height) {
    // The constructor takes the size from the frame, and setSize then replaces it.
    auto s = std::make_shared<Sprite>(parent.context(), std::move(sheet), frame);
    s->setSize(width, height);
    return adopt(parent, s);
}

std::shared_ptr<Image> newImage(Group& parent, const std::string& path) {
    auto ctx = parent.context();
    // Suffixed variants are refused so that the size measured below is that of the named file, not
    // of a larger copy.
    std::string resolved = ctx ? ctx->imagePath(path, false) : path;
    // Without a context, or when the file gives no texture, the image is still created, at size 0
    // x 0.
    float w = 0, h = 0;
    if (ctx) {
        if (auto entry = ctx->image(resolved); entry && entry->texture) {
            w = float(entry->texture->width());
            h = float(entry->texture->height());
        }
    }
    return adopt(parent, std::make_shared<Image>(ctx, std::move(resolved), w, h));
}

std::shared_ptr<Image> newImageRect(Group& parent, const std::string& path, float width, float height) {
    auto ctx = parent.context();
    // The caller fixes the size, so a larger variant may be chosen without changing how big the
    // image appears. The file is not loaded at this point.
    std::string resolved = ctx ? ctx->imagePath(path, true) : path;
    return adopt(parent, std::make_shared<Image>(ctx, std::move(resolved), width, height));
}

} // namespace engine
