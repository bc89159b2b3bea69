// The settings, privacy and leaderboard pages, through the sub-page scene.
#include <fstream>

#include "PagesFixture.hpp"
#include "engine/widgets/TextButton.hpp"

using namespace pagestest;
using engine::widgets::TableView;

namespace {

// Helpers for the pages that show a list. The settings module owns that list for all of them, so
// the same accessors serve settings, privacy and leaderboards once a page has been opened.
class ListPagesTest : public PagesRun {
protected:
    // Dereferences the module's list without a check, so a page that has one must be open before
    // the call.
    TableView& list() { return *modules().settings.list(); }

    // The switch sprite of the row shown at that index.
    std::shared_ptr<engine::Sprite> switchOf(size_t row) {
        auto group = list().rowGroup(row);
        if (!group) return nullptr;
        for (auto& s : sprites(*group))
            if (s->userData().is_object() && s->userData().contains("id")) return s;
        return nullptr;
    }
    // A missing file gives JSON null, and broken content gives a discarded value instead of an
    // exception. Neither equals the object or boolean a test expects, so the comparison fails
    // plainly.
    nlohmann::json savedFile() {
        std::ifstream in(documents.file("savedData.json"));
        if (!in) return nullptr;
        return nlohmann::json::parse(in, nullptr, false);
    }
    std::vector<std::string> rowNames() {
        std::vector<std::string> names;
        for (size_t i = 0; i < list().getNumRows(); ++i)
            names.push_back(list().rowParams(i).value("name", ""));
        return names;
    }
    // The cast holds because the runtime of these tests is set up with services that record calls
    // as text. Calls that open an address begin with "openURL ", and the substring drops those 8
    // characters.
    std::vector<std::string> openedUrls() {
        auto& system = static_cast<engine::RecordingSystemServices&>(runtime->system());
        std::vector<std::string> urls;
        for (const auto& call : system.calls)
            if (call.rfind("openURL ", 0) == 0) urls.push_back(call.substr(8));
        return urls;
    }
};

TEST_F(ListPagesTest, TheSettingsPageIsBuiltBelowTheBannerWithItsFourSwitches) {
    start();
    open("settings");
    EXPECT_EQ(page()->title()->text(), "Settings");
    EXPECT_EQ(ctx->navigation->tags(), std::vector<std::string>{"home"});
    // Bar at 35: the banner 256 x 87.04 centred at y 105; the title a quarter of it higher.
    EXPECT_FLOAT_EQ(page()->banner()->width(), 256);
    // The height is 0.34 of the width 256. A quarter of it is 21.76, which puts the title at y
    // 83.24.
    EXPECT_NEAR(page()->banner()->height(), 87.04, 1e-3);
    EXPECT_FLOAT_EQ(page()->banner()->y(), 105);
    EXPECT_NEAR(page()->title()->y(), 105 - 87.04 / 4, 1e-3);
    EXPECT_EQ(page()->title()->fontSize(), 23);

    // Top 115: the list runs from 145 to 450, 288 wide, centred.
    EXPECT_FLOAT_EQ(list().x(), 16);
    EXPECT_FLOAT_EQ(list().viewWidth(), 288);
    EXPECT_FLOAT_EQ(list().y(), 145);
    EXPECT_FLOAT_EQ(list().viewHeight(), 305);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"sound", "targetedAds", "gdprcoppa", "doNotSell"}));
    EXPECT_EQ(list().rowHeight(0), 75);

    // Heading and description of the row, and its switch at the row's right end.
    const auto t = texts(*list().rowGroup(0));
    EXPECT_EQ(t, (std::vector<std::string>{"Sound", "Play sounds"}));
    auto sw = switchOf(0);
    ASSERT_TRUE(sw);
    // The switch sits 50 units in from the row's right edge and halfway down the row's height of
    // 75.
    EXPECT_FLOAT_EQ(sw->x(), 288 - 50);
    EXPECT_FLOAT_EQ(sw->y(), 37.5f);
}

TEST_F(ListPagesTest, ASwitchIsSavedTheMomentItIsTouchedAndShowsItsSavedValue) {
    start();
    // Another value is stored first, so that saving the switch can be seen to write it beside the
    // old data and not in its place.
    utils().setValue("userId", nlohmann::json("u1"), true);
    open("settings");
    // Frames are looked up by name in the sheet, so the test does not depend on their order there.
    const int on = frame("images/tileSheet", "on"), off = frame("images/tileSheet", "off");
    ASSERT_EQ(switchOf(0)->frame(), off) << "an absent value shows off";

    const auto where = centre(*switchOf(0));
    down(where.x, where.y);
    // Saved before the finger lifts, beside what was stored before.
    EXPECT_EQ(savedFile(), (nlohmann::json{{"sound", true}, {"userId", "u1"}}));
    EXPECT_EQ(switchOf(0)->frame(), on);
    touch(engine::TouchPhase::Cancelled, where.x, where.y); // a cancelled touch undoes nothing
    EXPECT_EQ(savedFile()["sound"], true);

    // A second touch turns the stored true back to false, so a switch flips its value and does not
    // merely set it.
    tap(*switchOf(0));
    EXPECT_EQ(savedFile()["sound"], false);
    EXPECT_EQ(switchOf(0)->frame(), off);

    // Leaving saves nothing further.
    const auto before = documents.read("savedData.json");
    const auto home = barButton("home");
    tap(home.x, home.y);
    runtime->runFor(400);
    EXPECT_EQ(documents.read("savedData.json"), before);
}

// Showing off does not mean that the next touch turns the switch on: an absent value becomes true
// when touched, but a value of another type, here the string "yes", becomes false.
TEST_F(ListPagesTest, ASwitchWhoseValueIsNotABooleanShowsOffAndATouchStoresFalse) {
    documents.write("savedData.json", R"({"targetedAds": "yes"})");
    start();
    open("settings");
    EXPECT_EQ(switchOf(1)->frame(), frame("images/tileSheet", "off"));
    tap(*switchOf(1));
    EXPECT_EQ(savedFile()["targetedAds"], false);
}

TEST_F(ListPagesTest, ADragThatStartsOnASwitchScrollsTheListAfterTheSwitchHasChanged) {
    start();
    open("settings");
    const auto where = centre(*switchOf(0));
    down(where.x, where.y);
    // Six moves of 10 units, one per frame, carry the finger 60 units up, and the list must follow
    // by more than 20 of them.
    for (int i = 1; i <= 6; ++i) {
        runtime->step();
        touch(engine::TouchPhase::Moved, where.x, where.y - 10 * i);
    }
    // The four rows fit, so the list only stretches past its end and springs back.
    EXPECT_TRUE(list().isScrolling());
    EXPECT_LT(list().getContentPosition(), -20);
    runtime->runFor(200);
    up(where.x, where.y - 60);
    // The spring needs time after the finger lifts; only then is the position back at exactly 0.
    // The switch keeps the value it took when the touch began.
    runtime->runFor(400);
    EXPECT_EQ(savedFile()["sound"], true);
    EXPECT_EQ(switchOf(0)->frame(), frame("images/tileSheet", "on"));
    EXPECT_FLOAT_EQ(list().getContentPosition(), 0);
}

TEST_F(ListPagesTest, APressedRowTurnsOrangeWhileTheTouchLasts) {
    start();
    open("settings");
    const auto b = list().rowGroup(2)->contentBounds();
    const engine::Color orange{1, 0.5f, 0, 1};
    // At x 60 the touch lands near the row's left end, well away from the switch, so it is the row
    // that reacts.
    down(60, b.yMin + 10);
    EXPECT_EQ(list().rowFill(2), orange) << "from the touch's start, so a short tap shows it too";
    runtime->runFor(300);
    EXPECT_EQ(list().rowFill(2), orange);
    up(60, b.yMin + 10);
    // The colour returns with the release event itself, before any further frame runs.
    EXPECT_EQ(list().rowFill(2), engine::kWhite);
}

TEST_F(ListPagesTest, ThePrivacyPageListsTheLinksOfThePlatform) {
    struct Case {
        const char* platform;
        const char* second;
    };
    for (const Case& c : {Case{"android", "MOPUB_CONSENT"}, Case{"simulator", "MOPUB_CONSENT"},
                          Case{"ios", "APPODEAL_CONSENT"}, Case{"amazon", "APPODEAL_CONSENT"}}) {
        SCOPED_TRACE(c.platform);
        // Each platform needs a fresh runtime, and the context of the last pass goes before the
        // runtime it was working with.
        ctx.reset();
        runtime.reset();
        start(device(c.platform));
        // Confirms that the platform name has reached the code that picks the links; otherwise a
        // wrong row could be blamed on the list.
        ASSERT_EQ(utils().platform, c.platform);
        open("privacy");
        EXPECT_EQ(page()->title()->text(), "Privacy");
        // The row left out moves the next one up.
        EXPECT_EQ(rowNames(), (std::vector<std::string>{"game_privacy", c.second}));
        EXPECT_EQ(list().rowHeight(1), 100);
        // The second row starts right where the first, 100 high, ends, so the skipped link leaves
        // no gap.
        EXPECT_EQ(list().rowTop(1), 100);
        EXPECT_FALSE(switchOf(0)) << "no switch on the privacy page";
    }
}

TEST_F(ListPagesTest, ALinkOpensItsAddressWhenTheTouchBegins) {
    start();
    open("privacy");
    std::shared_ptr<engine::widgets::TextButton> link;
    // The row's children also include other objects, so the button is found by its type.
    for (const auto& c : list().rowGroup(0)->children())
        if (auto b = std::dynamic_pointer_cast<engine::widgets::TextButton>(c)) link = b;
    ASSERT_TRUE(link);
    EXPECT_EQ(link->label(), "Game privacy");
    // The button's id is the address itself, which is how the touch handler learns what to open.
    EXPECT_EQ(link->id(), ctx->settings.gamePrivacyUrl);
    EXPECT_EQ(link->labelText()->fontSize(), 20);
    EXPECT_FLOAT_EQ(link->labelText()->contentBounds().xMin, list().x());

    const auto where = centre(*link->labelText());
    down(where.x, where.y);
    EXPECT_EQ(openedUrls(), std::vector<std::string>{ctx->settings.gamePrivacyUrl});
    up(where.x, where.y);
    // Lifting the finger on the same button must not open the address a second time.
    EXPECT_EQ(openedUrls().size(), 1u);

    // An address that is not one of the page's own is never opened.
    game::SettingsEvent stray;
    stray.type = "buttonTouched";
    stray.data.id = "file:///etc/passwd";
    page()->setListerner(stray);
    EXPECT_EQ(openedUrls().size(), 1u);
}

TEST_F(ListPagesTest, LeaderboardRowsShowAvatarRankNameAndScoreLine) {
    start();
    // The page reads the list while it is being opened, so the data has to be in place first. The
    // second record leaves out wins and avatar to bring out their defaults.
    utils().data["leaderboard"]["top_score"] = nlohmann::json::array({
        {{"data",
          {{"userId", "a"},
           {"userName", "mango417"},
           {"rank", 1},
           {"score", 2048},
           {"wins", 3},
           {"avatarNum", 305}}}},
        {{"data", {{"userId", "b"}, {"userName", "pera12"}, {"rank", 2}, {"score", 1500}}}},
    });
    open("leaderboard");
    EXPECT_EQ(page()->title()->text(), "Classic leaders");
    ASSERT_EQ(list().getNumRows(), 2u);
    EXPECT_EQ(list().rowHeight(0), 100);
    EXPECT_EQ(texts(*list().rowGroup(0)), (std::vector<std::string>{"1", "mango417", "Score: 2048 Wins: 3"}));
    // No wins: 0; no avatar: the default one.
    EXPECT_EQ(texts(*list().rowGroup(1)), (std::vector<std::string>{"2", "pera12", "Score: 1500 Wins: 0"}));
    auto first = sprites(*list().rowGroup(0)), second = sprites(*list().rowGroup(1));
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    // The avatar number becomes a frame name with "a" in front: 305 gives "a305", and a record
    // without a number gets "a1".
    EXPECT_EQ(first[0]->frame(), frame("images/avatars", "a305"));
    EXPECT_EQ(second[0]->frame(), frame("images/avatars", "a1"));
    EXPECT_FLOAT_EQ(first[0]->width(), 60);
    EXPECT_FLOAT_EQ(first[0]->x(), 30);
    // Half of the row height of 100, so the picture is centred in its row.
    EXPECT_FLOAT_EQ(first[0]->y(), 50);

    // The timed page reads its own list, and an absent list is an empty page.
    open("timedLeaderboard");
    EXPECT_EQ(page()->title()->text(), "Timed leaders");
    EXPECT_EQ(list().getNumRows(), 0u);
}

// The rows are made once, when the page opens. Adding a record to the stored list changes nothing
// on the page shown, however long it runs, and opening the page again builds the rows anew.
TEST_F(ListPagesTest, AListThatArrivesWhileThePageIsShownWaitsForTheNextOpening) {
    start();
    utils().data["leaderboard"]["match_game"] = nlohmann::json::array({{{"data", {{"userName", "coco1"}}}}});
    open("timedLeaderboard");
    utils().data["leaderboard"]["match_game"].push_back({{"data", {{"userName", "uva2"}}}});
    runtime->runFor(100);
    EXPECT_EQ(list().getNumRows(), 1u);
    open("timedLeaderboard");
    EXPECT_EQ(list().getNumRows(), 2u);
}

TEST_F(ListPagesTest, WithoutANetworkEveryPageOpensUnderTheNoConnectionDialog) {
    start();
    runtime->setNetworkConnected(false);
    for (const char* type : {"settings", "info", "levels"}) {
        SCOPED_TRACE(type);
        // The dialog of the previous pass is closed and given time to go, so that the one found
        // after open() belongs to this page.
        ctx->overlay->CloseOverGroup();
        runtime->runFor(300);
        open(type);
        ASSERT_TRUE(ctx->overlay->isShowing());
        // The texts come in the order in which the panel adds them: the heading, the button's
        // label, then the message.
        EXPECT_EQ(texts(*ctx->overlay->panel()), (std::vector<std::string>{"Info", "ok", "No connection"}));
        EXPECT_EQ(page()->pageType(), type) << "the page is built beneath it";
    }
}

} // namespace
