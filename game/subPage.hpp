// The sub-page scene "subPage": every secondary page of the menu in one scene, chosen by the
// scene parameter `pageType` ("settings", "privacy", "leaderboard", "timedLeaderboard", "info" or
// "levels"). It draws a title banner under the navigation bar, has the page built by the list-page
// builder, the profile page or the level chooser, saves a switch the moment it changes, opens a
// privacy link in the system's browser, and on the bar's "home" writes a changed avatar or icon
// pack into the player's profile, posts it and returns to the menu. The scene manager owns the
// scene; the page modules it drives live for the run in PageModules, which the scene factory holds.
//
// Also here: the scene "numbers", where a chosen level leads: it shows the chosen number and its
// bar's "home" goes back to the level chooser.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/ImageSheet.hpp"
#include "engine/Input.hpp"
#include "engine/Scene.hpp"
#include "engine/Signal.hpp"
#include "game/helpers/leaders.hpp"
#include "game/helpers/levels.hpp"
#include "game/helpers/profile.hpp"
#include "game/helpers/settings.hpp"

namespace engine {
class Sprite;
class Text;
namespace sim {
class OptionParser;
}
} // namespace engine

namespace game {

struct Context;

// The page modules: one object each for the run.
struct PageModules {
    explicit PageModules(Context& context);
    Settings settings;
    Profile profile;
    Levels levels;
};

class SubPage : public engine::Scene {
public:
    SubPage(Context& context, PageModules& modules);
    ~SubPage() override;

    void create(const nlohmann::json& params) override;
    void show(engine::ScenePhase phase, const nlohmann::json& params) override;
    void hide(engine::ScenePhase phase) override;
    void destroy() override {}
    // The bar's buttons on a page: "home", and on the level chooser "left" and "right" as well.
    static std::vector<std::string> barButtons(const nlohmann::json& params);

    // The page listener: saves a switch at once, opens a privacy link, ignores profile records.
    void setListerner(const SettingsEvent& event);
    void setListerner(const ProfileEvent& event);
    // The bar listener: acts on "began" while the page is shown.
    void navListerner(const engine::TouchEvent& event);
    // The level chooser's listener: a touch that ends on a bubble opens "numbers" with its level.
    void levelListener(const engine::TouchEvent& event);

    // --- what is on screen, for tests and screenshots ---
    const std::string& pageType() const { return pageType_; }
    bool isShown() const { return shown_; }
    const std::shared_ptr<engine::Sprite>& banner() const { return banner_; }
    const std::shared_ptr<engine::Text>& title() const { return title_; }
    PageModules& modules() const { return modules_; }

private:
    void showList(const PageConfig& table, const std::string& titleKey, bool leaderboard);

    Context& ctx_;
    PageModules& modules_;
    std::shared_ptr<const engine::ImageSheet> tileSheet_, avatarSheet_;
    std::shared_ptr<engine::Sprite> banner_;
    std::shared_ptr<engine::Text> title_;
    std::string pageType_;
    bool shown_ = false;
    engine::Connection navListener_;
};

// The stand-in for the scene a chosen level leads to: the temporary value "level" in big type, and
// "home" on the bar back to the level chooser.
class Numbers : public engine::Scene {
public:
    explicit Numbers(Context& context);
    ~Numbers() override;
    void create(const nlohmann::json& params) override;
    void show(engine::ScenePhase phase, const nlohmann::json& params) override;
    void hide(engine::ScenePhase phase) override;
    static std::vector<std::string> barButtons() { return {"home"}; }

    const std::shared_ptr<engine::Text>& number() const { return number_; }

private:
    Context& ctx_;
    std::shared_ptr<engine::Text> number_;
    bool shown_ = false;
    engine::Connection navListener_;
};

// Registers "subPage" and "numbers"; their factory keeps the page modules for the run.
void registerSubPage(Context& context);

// The simulator's --page flag, for the pages no screen opens (and any other): once the menu is
// shown, it opens the sub-page of that page type, or, for "grid", the record grid of the stored
// classic leaderboard; for both leaderboards and the grid it waits up to two seconds for the
// backend's lists to arrive. The runner's session keeps
// it for the run; its frame listener ends when it has opened the page, or with it.
class PageOpener {
public:
    static constexpr double kGridWaitMs = 2000; // for the leaderboards to arrive

    // Adds --page NAME to the simulator's flags.
    void addFlag(engine::sim::OptionParser& parser);
    // Watches for the menu; does nothing when no page was asked for.
    void start(Context& context);
    const std::optional<std::string>& requested() const { return page_; }
    std::shared_ptr<Grid> grid() const { return grid_.lock(); }

private:
    void onFrame(Context& context, double nowMs);

    std::optional<std::string> page_;
    std::optional<double> menuSince_;
    std::unique_ptr<Leaders> leaders_;
    std::weak_ptr<Grid> grid_; // the stage holds the grid
    engine::ScopedConnection frame_;
};

} // namespace game
