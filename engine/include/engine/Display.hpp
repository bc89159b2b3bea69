// Factories of display objects, in the manner of the engine's scripting API: each makes an object,
// inserts it on top of the given parent group and returns it. Positions are of the object's anchor
// (its centre by default), in the parent's content units.
#pragma once

#include <memory>
#include <string>

#include "engine/Group.hpp"
#include "engine/Image.hpp"
#include "engine/ImageSheet.hpp"
#include "engine/Shapes.hpp"
#include "engine/Sprite.hpp"
#include "engine/Text.hpp"

namespace engine {

std::shared_ptr<Group> newGroup(Group& parent);
std::shared_ptr<Rect> newRect(Group& parent, float x, float y, float width, float height);
std::shared_ptr<RoundedRect> newRoundedRect(Group& parent, float x, float y, float width, float height,
                                            float cornerRadius);
std::shared_ptr<Circle> newCircle(Group& parent, float x, float y, float radius);
std::shared_ptr<Line> newLine(Group& parent, float x1, float y1, float x2, float y2);
std::shared_ptr<Text> newText(Group& parent, const TextOptions& options);
// A sprite of a sheet's frame (1-based), at the frame's size or at width x height.
std::shared_ptr<Sprite> newSprite(Group& parent, std::shared_ptr<const ImageSheet> sheet, int frame);
std::shared_ptr<Sprite> newSprite(Group& parent, std::shared_ptr<const ImageSheet> sheet, int frame,
                                  float width, float height);
// An image file at its natural size (the 1x file, never a suffixed variant).
std::shared_ptr<Image> newImage(Group& parent, const std::string& path);
// An image file at the given size; the variant of the highest configured image
// suffix that the content scale reaches is used when it exists.
std::shared_ptr<Image> newImageRect(Group& parent, const std::string& path, float width, float height);

} // namespace engine
