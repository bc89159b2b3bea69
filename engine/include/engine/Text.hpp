// A text object: UTF-8 text in the default sans font, its bold face, or a TTF file, at a size in
// content units, tinted by its fill colour. One line, or a text area (a width, optionally a height,
// and an alignment) in which the text wraps. Its lines are broken once, in content units, by
// measuring at a fixed reference pixel scale, so a text breaks alike on every screen; the backend
// then rasterises those lines at the stage's pixel scale without wrapping them again. Made by
// newText (Display.hpp), owned by its parent group.
#pragma once

#include <string>
#include <vector>

#include "engine/DisplayObject.hpp"
#include "engine/RenderBackend.hpp"
#include "engine/TextureMemo.hpp"

namespace engine {

struct TextOptions {
    std::string text;
    float x = 0, y = 0;
    float width = 0;                   // > 0 makes a text area that wraps at this width
    float height = 0;                  // of a text area; 0 means as high as its text
    std::string fontFile;              // a TTF path (resources-relative or absolute); empty: the default font
    bool bold = false;                 // with no font file: the default bold font
    float fontSize = 14;               // content units
    TextAlign align = TextAlign::Left; // within a text area
};

class Text : public DisplayObject {
public:
    Text(std::weak_ptr<DisplayContext> context, const TextOptions& options);

    const std::string& text() const { return text_; }
    void setText(const std::string& utf8);
    float fontSize() const { return fontSize_; }
    void setFontSize(float size);
    TextAlign align() const { return align_; }
    void setAlign(TextAlign align);
    bool isTextArea() const { return areaWidth_ > 0; }

    float width() const override;
    float height() const override;
    // A text area takes a new width or height; a one-line text keeps its measured size.
    void setWidth(float w) override;
    void setHeight(float h) override;
    void draw(DrawContext& dc, const Affine& toPixels, float alpha) const override;

    // What the backend is asked to rasterise, at the given pixels per content unit.
    TextRequest request(float pixelScale) const;

    // The lines the text is drawn in (for a one-line text, its lines between line feeds), and the
    // distance between their tops, in content units. The same at every pixel scale.
    const std::vector<std::string>& lines() const;
    float lineHeight() const;

    // Pixels per content unit at which lines are broken and line heights taken.
    static constexpr float kLayoutScale = 4;

private:
    // The texture depends on the pixel scale and on what the setters change; each such change counts.
    struct Look {
        float scale;
        uint32_t version;
        bool operator==(const Look&) const = default;
    };
    void measure() const;
    void layOut() const;
    void changed();
    std::string text_;
    std::string fontFile_;
    bool bold_;
    float fontSize_;
    TextAlign align_;
    float areaWidth_, areaHeight_;
    mutable bool measured_ = false;
    mutable float measuredW_ = 0, measuredH_ = 0;
    mutable bool laidOut_ = false;
    mutable std::vector<std::string> lines_;
    mutable float lineHeight_ = 0;
    uint32_t version_ = 0;
    mutable TextureMemo<Look> memo_;
};

} // namespace engine
