// The content area: the size, in content units, of the virtual screen the game lays itself out on,
// worked out once from the screen's pixel size, and the letterbox mapping from content units to
// pixels. A plain value type; whoever owns the stage owns one.
#pragma once

namespace engine {

struct ContentArea {
    int width = 320;   // content units
    int height = 480;  // content units
    float scale = 1;   // pixels per content unit (letterbox: the smaller of the two axis ratios)
    float offsetX = 0; // pixels of letterbox bar on the left
    float offsetY = 0; // pixels of letterbox bar on the top

    // Base area 320x480 grown along the relatively longer axis of a portrait screen.
    static ContentArea forScreen(int pixelWidth, int pixelHeight);

    float toPixelsX(float contentX) const { return offsetX + contentX * scale; }
    float toPixelsY(float contentY) const { return offsetY + contentY * scale; }
    float toContentX(float pixelX) const { return (pixelX - offsetX) / scale; }
    float toContentY(float pixelY) const { return (pixelY - offsetY) / scale; }
};

} // namespace engine
