// The profile page (module helpers/profile): the player's avatar, display name, best classic score,
// rank and wins, and arrows that step through every avatar and every tile icon pack. The page
// stores nothing: it keeps the chosen ids and a change flag, which the sub-page scene reads when the
// player leaves. One object for the run (held with the sub-page scene's modules), so the chosen ids
// and the positions in the lists carry over from one showing to the next; its display group lives
// from show to clear, inside the scene's group.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ImageSheet.hpp"
#include "engine/Input.hpp"
#include "engine/Signal.hpp"

namespace engine {
class Group;
class Sprite;
} // namespace engine

namespace game {

struct Context;
namespace images {
class SheetInfo;
}

struct ProfilePageOptions {
    std::shared_ptr<const engine::ImageSheet> tileSheet; // the avatar sheet
    const images::SheetInfo* tileSheetInfo = nullptr;
    int64_t avatarId = 1;
    int64_t gamePackId = 1;
    std::vector<int> avatarList;   // in stepping order
    std::vector<int> gamePackList; // in stepping order
};

struct ProfileEventData {
    std::string id;
};

// A touch that ends on a control of the page other than its arrows (the page has none as built).
struct ProfileEvent {
    std::string name = "profile";
    std::string type = "buttonTouched";
    ProfileEventData data;
};

class Profile {
public:
    using Listener = std::function<void(const ProfileEvent&)>;

    explicit Profile(Context& context);
    ~Profile();
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    // Subscribes the listener, keeps the options and takes the ids shown first from them.
    void init(Listener eventListerner, ProfilePageOptions options);
    // Finds the ids in their lists and draws the page below the top y into a group of its own.
    void show(float topY, engine::Group& sceneGroup);
    // Removes the page's group; nothing else changes.
    void clear();

    int64_t currentAvatar = 1;
    int64_t currentGamePack = 0;
    bool changeMade = false;
    engine::Signal<const ProfileEvent&> eventDispatcher;

    // The arrows' touch handler: acts on the phase in which a touch ends on the control.
    bool onButtonTouched(const std::string& id, const engine::TouchEvent& event);
    void changeAvatar(int step);
    void changeGamePack(int step);

    // --- what is on screen, for tests and screenshots ---
    const std::shared_ptr<engine::Group>& group() const { return group_; }
    const std::shared_ptr<engine::Sprite>& avatar() const { return avatar_; }
    const std::shared_ptr<engine::Group>& preview() const { return preview_; }
    // The arrow of that control id, or null.
    std::shared_ptr<engine::Sprite> arrow(const std::string& id) const;

private:
    void showAvatar();
    void showIconPack();
    void displayLable(const std::string& label, const std::string& value, float y);
    std::shared_ptr<engine::Sprite> frameSprite(engine::Group& parent, const std::string& name);
    void addArrow(const std::string& frame, const std::string& id, float x, float y);

    Context& ctx_;
    ProfilePageOptions options_;
    engine::ScopedConnection eventListerner_;
    size_t avatarPosition_ = 1, packPosition_ = 1; // 1-based, kept for the run
    float top_ = 0;
    std::shared_ptr<engine::Group> group_, preview_;
    std::shared_ptr<engine::Sprite> avatar_;
    std::vector<std::pair<std::string, std::shared_ptr<engine::Sprite>>> arrows_;
};

} // namespace game
