// The simulator's --page flag, which opens the pages that no screen opens.
#include "PagesFixture.hpp"
#include "engine/sim/Options.hpp"

using namespace pagestest;

namespace {

class PageOpenerTest : public PagesRun {
protected:
    // The opener registers its flag with a new parser and keeps the parsed page itself, so the
    // parser may be gone before start() is called.
    engine::sim::ParseResult parse(game::PageOpener& opener, std::vector<std::string> args) {
        engine::sim::OptionParser parser;
        opener.addFlag(parser);
        return parser.parse(args);
    }
};

TEST_F(PageOpenerTest, OpensTheAskedPageOnceTheMenuShows) {
    start();
    game::PageOpener opener;
    ASSERT_FALSE(parse(opener, {"--page", "levels"}).error);
    // Started before any menu exists: the opener has to wait for that scene by itself, and the 100
    // ms that follow show that time alone does not set it off.
    opener.start(*ctx);
    runtime->runFor(100);
    EXPECT_FALSE(page()) << "nothing before the menu";
    runtime->gotoScene("menu");
    runtime->runFor(400);
    ASSERT_TRUE(page());
    EXPECT_EQ(page()->pageType(), "levels");
    EXPECT_EQ(modules().levels.page()->numChildren() > 0, true);
}

TEST_F(PageOpenerTest, TheGridShowsTheStoredClassicLeaderboard) {
    start();
    game::PageOpener opener;
    ASSERT_FALSE(parse(opener, {"--page", "grid"}).error);
    opener.start(*ctx);
    runtime->gotoScene("menu");
    runtime->runFor(500);
    EXPECT_FALSE(opener.grid()) << "it waits a moment for a list";
    // The list is stored only after the opener has begun to wait, so the grid that appears within
    // the next 50 ms was built from data that came late.
    utils().data["leaderboard"]["top_score"] =
        nlohmann::json::array({{{"data", {{"rank", 1}, {"userName", "mango417"}, {"score", 2048}}}}});
    runtime->runFor(50);
    ASSERT_FALSE(runtime->stopped()) << runtime->errors().stopMessage();
    ASSERT_TRUE(opener.grid());
    EXPECT_TRUE(opener.grid()->isOnStage());
    // The title row, the heading row and the single record.
    EXPECT_EQ(opener.grid()->getNumRows(), 3u);
}

// The value is refused while parsing, without any runtime. The message names the bad value, and
// the opener is left with no request.
TEST_F(PageOpenerTest, AnUnknownPageIsAUsageError) {
    game::PageOpener opener;
    const auto result = parse(opener, {"--page", "shop"});
    ASSERT_TRUE(result.error);
    EXPECT_NE(result.error->find("shop"), std::string::npos);
    EXPECT_FALSE(opener.requested());
}

} // namespace
