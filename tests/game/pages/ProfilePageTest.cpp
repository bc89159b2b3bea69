// The profile page and what the sub-page scene does with its choices on "home".
#include "PagesFixture.hpp"

using namespace pagestest;

namespace {

// Drives the profile page through its arrows and the bar's home button, and checks what is drawn,
// what is kept and what is posted. A test usually seeds a stored profile, opens page type "info",
// taps arrows and presses home. The arrows change the page's current ids and set changeMade; home
// writes the choices into the stored record, posts it and clears the flag. The stored record has
// to be seeded before open, because the page takes its starting avatar and pack from it when
// shown.
class ProfilePageTest : public PagesRun {
protected:
    game::Profile& profile() { return modules().profile; }

    // Replaces the whole entry, nesting the given value under "userProfile" and then "data", which
    // is the part that userProfile() hands back. The value need not be an object.
    void withUserProfile(nlohmann::json profileData) {
        utils().data["userProfile"] = {{"userProfile", {{"data", std::move(profileData)}}}};
    }
    void tapArrow(const std::string& id) {
        auto arrow = profile().arrow(id);
        // A fatal assertion in a helper leaves the helper alone; the calling test carries on
        // without the tap.
        ASSERT_TRUE(arrow) << id;
        tap(*arrow);
    }
    void home() {
        const auto at = barButton("home");
        // No release is sent, since the button acts on the press.
        down(at.x, at.y);
    }
    std::string avatarFrame() {
        auto a = profile().avatar();
        // An empty string stands for no avatar sprite, which keeps it apart from "?", a sprite
        // whose frame has no name.
        return a ? frameName(a->frame()) : "";
    }
    std::vector<std::string> previewFrames() {
        std::vector<std::string> names;
        for (auto& s : sprites(*profile().preview()))
            names.push_back(frameName(s->frame()));
        return names;
    }
    // Searches the name-to-number table backwards, so that failures show frame names in place of
    // numbers.
    static std::string frameName(int number) {
        for (const auto& [name, n] : game::images::loadSheetInfo("images/avatars")->frameIndex)
            if (n == number) return name;
        return "?";
    }
    // The ten names that follow the base: 200 gives a201 to a210, and 0 gives a1 to a10.
    static std::vector<std::string> avatarsOf(int base) {
        std::vector<std::string> names;
        for (int i = 1; i <= 10; ++i)
            names.push_back("a" + std::to_string(base + i));
        return names;
    }
    std::vector<nlohmann::json> posts() { return fakes.backend->posts; }
};

TEST_F(ProfilePageTest, ShowsTheAvatarTheBoxesAndThePreviewWhereTheyBelong) {
    start();
    // Set before the page opens, so that the name is there to be drawn at once.
    fakes.backend->name = "mango417";
    open("info");
    EXPECT_EQ(page()->title()->text(), "Profile");
    EXPECT_EQ(ctx->navigation->tags(), std::vector<std::string>{"home"});
    // Before the backend has answered: the name the hub passed on, then 0 for score, rank and wins.
    EXPECT_EQ(texts(*profile().group()), (std::vector<std::string>{"Avatar:", "Name", "mango417", "Best", "0",
                                                                   "Rank", "0", "Wins", "0", "Icon pack"}));

    // Top y 115 (bar at 35 + 80), so the rows hang from L = 165.
    auto avatar = profile().avatar();
    EXPECT_EQ(avatarFrame(), "a1");
    EXPECT_FLOAT_EQ(avatar->x(), 80);
    // Offsets from L: the avatar is at 165 + 75 = 240, its arrows at 165 + 128.5 = 293.5, the
    // preview at 165 + 210 = 375 and the pack arrows at 165 + 250 = 415.
    EXPECT_FLOAT_EQ(avatar->y(), 240);
    EXPECT_FLOAT_EQ(avatar->width(), 75);
    auto left = profile().arrow("leftButtonAvatar"), right = profile().arrow("rightButtonAvatar");
    EXPECT_FLOAT_EQ(left->x(), 60);
    EXPECT_FLOAT_EQ(right->x(), 100);
    EXPECT_FLOAT_EQ(left->y(), 293.5f);
    EXPECT_FLOAT_EQ(left->width(), 21);
    EXPECT_FLOAT_EQ(profile().arrow("leftButtonGamePack")->x(), 140);
    EXPECT_FLOAT_EQ(profile().arrow("rightButtonGamePack")->y(), 415);

    EXPECT_EQ(previewFrames(), avatarsOf(0));
    const auto icons = sprites(*profile().preview());
    // Ten icons split the width of 320 into eleven equal gaps, so icon i, counted from 1, stands
    // at i * 320 / 11: about 29.09 for the first and 290.91 for the last.
    EXPECT_NEAR(icons[0]->x(), 320.0 / 11, 1e-4);
    EXPECT_NEAR(icons[9]->x(), 3200.0 / 11, 1e-3);
    EXPECT_FLOAT_EQ(icons[0]->y(), 375);
    EXPECT_NEAR(icons[0]->xScale(), 80.0 / 65, 1e-6);
}

TEST_F(ProfilePageTest, ArrowsStepRoundBothEndsOfEachListIndependently) {
    start();
    open("info");
    tapArrow("leftButtonAvatar");
    // One step left of the first entry wraps to the last, whose id is 610.
    EXPECT_EQ(profile().currentAvatar, 610);
    EXPECT_EQ(avatarFrame(), "a610");
    tapArrow("rightButtonAvatar");
    EXPECT_EQ(avatarFrame(), "a1");
    tapArrow("rightButtonAvatar");
    EXPECT_EQ(avatarFrame(), "a2");

    tapArrow("leftButtonGamePack");
    // A later pack's id is also the base of its icons, so 600 shows a601 to a610. The first pack
    // is the exception: its id is 1 while its icons start from base 0.
    EXPECT_EQ(profile().currentGamePack, 600);
    EXPECT_EQ(previewFrames(), avatarsOf(600));
    tapArrow("rightButtonGamePack");
    EXPECT_EQ(profile().currentGamePack, 1);
    EXPECT_EQ(previewFrames(), avatarsOf(0));
    // Two steps from the first pack: 1 to 100, then 100 to 200.
    tapArrow("rightButtonGamePack");
    tapArrow("rightButtonGamePack");
    EXPECT_EQ(previewFrames(), avatarsOf(200));
    EXPECT_EQ(profile().currentAvatar, 2) << "stepping the pack leaves the avatar";
}

TEST_F(ProfilePageTest, OnlyATouchThatEndsOnAnArrowCounts) {
    start();
    open("info");
    const auto at = centre(*profile().arrow("leftButtonAvatar"));
    down(at.x, at.y);
    runtime->step();
    // The release lands at x 60 + 120 = 180, clear of this arrow and of its partner at 100.
    up(at.x + 120, at.y);
    EXPECT_EQ(profile().currentAvatar, 1);
    EXPECT_FALSE(profile().changeMade);
}

TEST_F(ProfilePageTest, HomePostsTheProfileOnlyAfterAnArrowWasTouched) {
    start();
    // The last two fields are ones the page does not edit; they are here to show that a post
    // carries them along.
    withUserProfile({{"avatarNum", 3}, {"gamePackId", 200}, {"gamesPlayed", 7}, {"nickname", "kept"}});
    open("info");
    EXPECT_EQ(avatarFrame(), "a3");
    EXPECT_EQ(previewFrames(), avatarsOf(200));

    home(); // acts when the touch begins
    EXPECT_TRUE(posts().empty()) << "nothing changed, nothing posted";
    // The scene event being the last entry shows that home logged nothing after it.
    EXPECT_EQ(fakes.log.back(), R"(analytics.event scene {"name":"menu"})");
    runtime->runFor(400);
    EXPECT_EQ(runtime->scenes().getSceneName(), "menu");

    // Stepping and stepping back still posts the whole profile.
    open("info");
    // The avatar goes 3, 4, 3 and the pack 200 to 100. The flag records that an arrow was touched,
    // not that a value differs.
    tapArrow("rightButtonAvatar");
    tapArrow("leftButtonAvatar");
    tapArrow("leftButtonGamePack");
    home();
    // Fatal, because the next check indexes the first post.
    ASSERT_EQ(posts().size(), 1u);
    EXPECT_EQ(
        posts()[0],
        (nlohmann::json{{"avatarNum", 3}, {"gamePackId", 100}, {"gamesPlayed", 7}, {"nickname", "kept"}}));
    // Searched for anywhere in the log, since leaving the page logs further entries.
    EXPECT_NE(std::find(fakes.log.begin(), fakes.log.end(), "backend.post update_profile profile_data"),
              fakes.log.end());
    EXPECT_FALSE(profile().changeMade);
    runtime->runFor(400);

    // The choice written into the profile is what the page shows next time.
    open("info");
    EXPECT_EQ(previewFrames(), avatarsOf(100));
    home();
    // Still one post: the flag was cleared on leaving, and showing the page again does not set it.
    EXPECT_EQ(posts().size(), 1u);
}

TEST_F(ProfilePageTest, ChoicesMadeWithoutAProfileAreDropped) {
    start();
    open("info");
    tapArrow("rightButtonAvatar");
    tapArrow("rightButtonGamePack");
    EXPECT_TRUE(profile().changeMade);
    home();
    EXPECT_TRUE(posts().empty());
    EXPECT_FALSE(profile().changeMade);
    EXPECT_FALSE(utils().userProfile());
    runtime->runFor(400);

    // With no record to start from, the page opens at the first avatar and pack, not at the places
    // reached before.
    open("info");
    EXPECT_EQ(avatarFrame(), "a1");
    EXPECT_EQ(previewFrames(), avatarsOf(0));
}

TEST_F(ProfilePageTest, AStoredProfileThatIsNoRecordTakesNoChoiceAndHomeStillLeadsToTheMenu) {
    start();
    // An array, a string and a number, none of which can take a field by name. The passes share
    // one run, and each ends on the menu before the next begins.
    for (const nlohmann::json& stored : {nlohmann::json::array(), nlohmann::json("profile"), nlohmann::json(7)}) {
        SCOPED_TRACE(stored.dump());
        withUserProfile(stored);
        open("info");
        EXPECT_EQ(avatarFrame(), "a1");
        tapArrow("rightButtonAvatar");
        home();
        EXPECT_TRUE(posts().empty());
        EXPECT_FALSE(profile().changeMade);
        runtime->runFor(400);
        EXPECT_EQ(runtime->scenes().getSceneName(), "menu");
        // Fatal, because the next line dereferences the result.
        ASSERT_TRUE(utils().userProfile());
        EXPECT_EQ(*utils().userProfile(), stored) << "left as the backend sent it";
    }
}

TEST_F(ProfilePageTest, AnIdOutsideItsListKeepsThePlaceOfTheLastShowing) {
    start();
    open("info");
    tapArrow("rightButtonAvatar"); // position 2
    tapArrow("rightButtonAvatar"); // position 3
    home();
    runtime->runFor(400);
    // Stored after the first visit, which had no profile to write to and left the avatar list at
    // position 3.
    withUserProfile({{"avatarNum", 55}});
    open("info");
    EXPECT_EQ(profile().currentAvatar, 55);
    EXPECT_FALSE(profile().avatar()) << "no frame for that avatar: its place stays empty";
    tapArrow("rightButtonAvatar");
    // The step counts from the remembered position, not from 55: 3 + 1 = 4, and the fourth entry
    // has id 4.
    EXPECT_EQ(profile().currentAvatar, 4);
}

} // namespace
