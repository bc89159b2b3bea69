// The dialog layer (module helpers/overlay): one modal dialog at a time, drawn above everything on
// screen: a dark backdrop that takes every touch and a panel (box, header banner, optional body,
// dismiss button, optional action button) that slides up from below the screen and back down when a
// button is released inside it. It tells the caller's listener which button was released and never
// runs an action itself. Made once with the hub (held by the context) and lives for the run; its
// dialogs belong to no scene, so scene changes neither hide nor remove them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Color.hpp"

namespace engine {
class Group;
class Rect;
class Runtime;
class Sprite;
class ImageSheet;
} // namespace engine

namespace game {

namespace images {
class SheetInfo;
}

// The menu colour: the stroke of every dialog box and the fill of the game's info boxes.
constexpr int menuColorRed = 252, menuColorGreen = 232, menuColorBlue = 152;
constexpr engine::Color kMenuColor = engine::Color::rgb255(menuColorRed, menuColorGreen, menuColorBlue);

// A callable the caller attaches to a button; the dialog hands it back and never calls it.
using OverlayAction = std::function<void()>;

// The description of one dialog.
struct OverlayRequest {
    std::string header;                  // shown unchanged
    std::optional<std::string> bodyTxt;  // absent: no body
    std::optional<std::string> dmissTxt; // the dismiss label and that button's id; absent: "ok", no id
    OverlayAction dmissAction;           // empty: none
    std::optional<std::string> button1;  // the action button exists only when given
    OverlayAction button1Action;         // empty: none
    std::optional<double> size;          // box height as a fraction of the content height; absent: 0.7
};

// The released button.
struct OverlayButton {
    std::optional<std::string> id; // `dmissTxt` for the dismiss button, "buttonAction1" for the action button
    OverlayAction action;          // empty when the request gave none
};

struct OverlayEvent {
    std::string name = "overlay";
    OverlayButton data;
};

using OverlayListener = std::function<void(const OverlayEvent&)>;

class Overlay {
public:
    explicit Overlay(engine::Runtime& runtime);
    ~Overlay();
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    // Shows a dialog of the kind "generic" (or "message": the same without the action button),
    // replacing at once any dialog that is opening, open or closing. `group` is accepted and not
    // used: every dialog gets a new group of its own above everything on screen.
    void ShowOverlay(const std::string& kind, engine::Group* group, const OverlayRequest& request,
                     OverlayListener listener = {});
    // Slides the dialog on screen out and removes it; reports nothing.
    void CloseOverGroup();

    // False while a dialog slides in or out: its buttons are dead then.
    bool touchEnabled() const { return touchEnabled_; }

    // --- what is on screen, for tests and screenshots ---
    bool isShowing() const { return dialog_ != nullptr; }
    // The dialog's own group (backdrop, then panel), or null.
    const std::shared_ptr<engine::Group>& dialogGroup() const { return dialog_; }
    const std::shared_ptr<engine::Group>& panel() const { return panel_; }
    const std::shared_ptr<engine::Rect>& backdrop() const { return backdrop_; }
    const std::shared_ptr<engine::Sprite>& dismissButton() const { return dismiss_; }
    const std::shared_ptr<engine::Sprite>& actionButton() const { return action_; }

private:
    void build(const std::string& kind, const OverlayRequest& request);
    std::shared_ptr<engine::Sprite> addButton(float width, float height, float y, OverlayButton button);
    void release(const OverlayButton& button);
    void removeDialog();
    const images::SheetInfo& sheetInfo();

    engine::Runtime& runtime_;
    std::shared_ptr<const engine::ImageSheet> sheet_;
    const images::SheetInfo* sheetInfo_ = nullptr;
    bool touchEnabled_ = true;
    bool closing_ = false;
    uint64_t generation_ = 0; // tells a removed dialog's late animation ends from the current one's
    OverlayListener listener_;
    std::shared_ptr<engine::Group> dialog_, panel_;
    std::shared_ptr<engine::Rect> backdrop_;
    std::shared_ptr<engine::Sprite> dismiss_, action_;
};

} // namespace game
