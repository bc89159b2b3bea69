// The level chooser page, its paging from the bar, and the scene a chosen level leads to.
#include "PagesFixture.hpp"
#include "engine/Image.hpp"
#include "engine/Shapes.hpp"

using namespace pagestest;

namespace {

// What a test can know of one level's bubble. The circle is kept so that a test can find its
// centre and press it.
struct Bubble {
    int number;
    float x, y;
    bool locked;
    int stars;
    std::shared_ptr<engine::Circle> inner;
};

class LevelsPageTest : public PagesRun {
protected:
    // The bubbles of the page shown, read back from what is drawn.
    std::vector<Bubble> bubbles() {
        std::vector<Bubble> out;
        auto page = modules().levels.page();
        if (!page || !page->isOnStage()) return out;
        // The children come in drawing order, and a bubble's images follow its circle. A tagged
        // circle therefore opens a new entry and each later image counts towards the latest one;
        // circles without a tag are passed over.
        for (const auto& c : page->children()) {
            if (auto circle = std::dynamic_pointer_cast<engine::Circle>(c);
                circle && circle->userData().is_object() && circle->userData().contains("tag")) {
                // The grey fill decides whether the bubble is locked, not the lock image, and the
                // stars start at 0 to be counted up by the images that follow.
                out.push_back(Bubble{circle->userData()["tag"].get<int>(), circle->x(), circle->y(),
                                     circle->fillColor() == engine::Color{0.8f, 0.8f, 0.8f, 1}, 0, circle});
            } else if (auto image = std::dynamic_pointer_cast<engine::Image>(c); image && !out.empty()) {
                // A lock image is drawn among the same children and must not be counted as a star.
                if (image->path().find("lock") == std::string::npos) ++out.back().stars;
            }
        }
        return out;
    }
    std::vector<int> numbers() {
        std::vector<int> n;
        for (const auto& b : bubbles())
            n.push_back(b.number);
        return n;
    }
    // The twelve consecutive numbers of a page that starts at the given one.
    static std::vector<int> range(int from) {
        std::vector<int> n;
        for (int i = 0; i < 12; ++i)
            n.push_back(from + i);
        return n;
    }
    void bar(const std::string& tag) {
        const auto at = barButton(tag);
        tap(at.x, at.y);
    }
};

TEST_F(LevelsPageTest, TheFirstPageHoldsOneToTwelveWithThreeOpen) {
    start(device("simulator", 1080, 1920)); // a tall screen: content 320 x 569, so every row shows
    open("levels");
    EXPECT_EQ(ctx->navigation->tags(), (std::vector<std::string>{"home", "left", "right"}));
    EXPECT_EQ(page()->title()->text(), "Levels");
    const auto b = bubbles();
    ASSERT_EQ(b.size(), 12u);
    EXPECT_EQ(numbers(), range(1));
    for (const auto& bubble : b) {
        SCOPED_TRACE(bubble.number);
        EXPECT_EQ(bubble.locked, bubble.number > 3);
        EXPECT_EQ(bubble.stars, bubble.locked ? 0 : 3);
        EXPECT_FLOAT_EQ(bubble.inner->radius(), 35);
        // Columns at 40, 160 and 280; rows at 6, 9, 12 and 15 times the bar's y (35).
        const int k = bubble.number - 1;
        // For number 5, k is 4: column 1 gives x = 40 x 4 = 160, and row 1 gives y = 35 x 9 = 315.
        EXPECT_FLOAT_EQ(bubble.x, 40.0f * float(1 + 3 * (k % 3)));
        EXPECT_FLOAT_EQ(bubble.y, 35.0f * float(3 * (k / 3 + 2)));
    }
}

TEST_F(LevelsPageTest, TheBarPagesBackAndForthWithoutAnEnd) {
    start();
    open("levels");
    struct Step {
        const char* tag;
        int first;
    };
    // Each step names the button and the first number expected after it. "left" on the first page
    // stays at 1, and any other step moves by twelve. The repeated turns at 1 and 13 would expose
    // a counter that drifts when the direction changes.
    for (const Step& s : {Step{"left", 1}, Step{"right", 13}, Step{"left", 1}, Step{"right", 13},
                          Step{"right", 25}, Step{"right", 37}, Step{"left", 25}}) {
        SCOPED_TRACE(std::string(s.tag) + " " + std::to_string(s.first));
        bar(s.tag);
        EXPECT_EQ(numbers(), range(s.first));
        // The counter stands one past the last number shown: 13 while 1 to 12 are on the page.
        EXPECT_EQ(modules().levels.lastNumber, s.first + 12);
    }
    // The last page reached starts at 25, far beyond the three open levels.
    for (const auto& bubble : bubbles())
        EXPECT_TRUE(bubble.locked) << "the current level stays 3";
    EXPECT_EQ(modules().levels.page()->parent(), &page()->view()) << "one page at a time";
}

TEST_F(LevelsPageTest, ALockedBubbleLeadsToItsLevelLikeAnOpenOne) {
    start(device("simulator", 1080, 1920));
    open("levels");
    // The first page starts at 1, so index 6 is level 7. The entry is copied, because bubbles()
    // builds a new list on each call.
    const auto seven = bubbles()[6];
    ASSERT_TRUE(seven.locked);
    const auto at = centre(*seven.inner);
    down(at.x, at.y);
    runtime->runFor(100);
    // The temporary value is how the chosen level reaches the next scene, so it has to be absent
    // until the finger lifts.
    EXPECT_FALSE(utils().getTempValue("level")) << "it acts when the touch ends";
    up(at.x, at.y);
    EXPECT_EQ(utils().getTempValue("level"), nlohmann::json(7));
    // The scene change takes time; only after it has run can the new scene's name and number be
    // asked for.
    runtime->runFor(400);
    ASSERT_EQ(runtime->scenes().getSceneName(), "numbers");
    auto* scene = dynamic_cast<game::Numbers*>(runtime->scenes().getScene("numbers"));
    EXPECT_EQ(scene->number()->text(), "7");
    EXPECT_EQ(ctx->navigation->tags(), std::vector<std::string>{"home"});

    // Its "home" goes back to the level chooser.
    bar("home");
    runtime->runFor(400);
    EXPECT_EQ(runtime->scenes().getSceneName(), "subPage");
    EXPECT_EQ(page()->pageType(), "levels");
    EXPECT_EQ(numbers(), range(1));
}

TEST_F(LevelsPageTest, AnotherPageClearsTheBubbles) {
    start();
    open("levels");
    ASSERT_EQ(bubbles().size(), 12u);
    open("settings");
    EXPECT_TRUE(bubbles().empty());
    // bubbles() is also empty for a page that is merely off the stage, so this checks that the
    // module has let go of the page itself.
    EXPECT_FALSE(modules().levels.page());
}

} // namespace
