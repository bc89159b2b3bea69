// The content area: the size, in content units, of the virtual screen the game lays itself out on,
// and the mapping from content units to the screen's pixels under the configured scale mode. A plain
// value type, worked out once from the app's configuration and the screen's pixel size; whoever owns
// the stage owns one.
#pragma once

namespace engine {

// How the content area is scaled onto the screen, the same factor on both axes.
enum class ScaleMode {
    Letterbox, // all of the content shows; bars fill the spare pixels along one axis
    ZoomEven,  // the screen is filled; content beyond it along one axis is cut off
};

struct ContentSize {
    int width = 320;  // content units
    int height = 480; // content units
};

struct ContentArea {
    int width = 320;   // content units
    int height = 480;  // content units
    float scale = 1;   // pixels per content unit
    float offsetX = 0; // pixels of bar on the left (negative: cut off)
    float offsetY = 0; // pixels of bar on the top (negative: cut off)

    // The content area centred on the screen and scaled by the mode.
    static ContentArea fit(ContentSize content, ScaleMode mode, int pixelWidth, int pixelHeight);
    // The base area grown along the axis on which the screen is relatively longer, so that
    // letterboxing it leaves no bars (apart from the fraction lost to rounding up).
    static ContentSize grow(ContentSize base, int pixelWidth, int pixelHeight);

    float toPixelsX(float contentX) const { return offsetX + contentX * scale; }
    float toPixelsY(float contentY) const { return offsetY + contentY * scale; }
    float toContentX(float pixelX) const { return (pixelX - offsetX) / scale; }
    float toContentY(float pixelY) const { return (pixelY - offsetY) / scale; }
};

} // namespace engine
