// What a fade costs: a scene fading in has its textures made as it is put on stage, before any frame
// shows it, and what is drawn too faint to change a pixel is not drawn at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <unistd.h>

#include "TestSupport.hpp"
#include "engine/Display.hpp"
#include "engine/ImageSheet.hpp"
#include "engine/NullRenderBackend.hpp"
#include "engine/Runtime.hpp"
#include "engine/Shapes.hpp"
#include "engine/Sprite.hpp"

namespace {

using namespace engine;

class TileScene : public Scene {
public:
    explicit TileScene(std::shared_ptr<const ImageSheet> sheet) : sheet_(std::move(sheet)) {}
    void create(const nlohmann::json&) override {
        newSprite(view(), sheet_, 1, 37, 37); // drawn at another size: a scaled copy
        newRect(view(), 10, 10, 20, 20)->setFillColor(Color{1, 0, 0, 1});
    }
    void show(ScenePhase, const nlohmann::json&) override {}
    void hide(ScenePhase) override {}
    void destroy() override {}

private:
    std::shared_ptr<const ImageSheet> sheet_;
};

class FadeDrawTest : public ::testing::Test {
protected:
    FadeDrawTest()
        : dir(std::filesystem::temp_directory_path() / ("engine-fade-" + std::to_string(::getpid()))) {
        enginetest::writePngHeader(dir / "tiles.png", 256, 256);
        RuntimeConfig config = enginetest::screen(640, 960);
        config.resourceDirectory = dir.string();
        rt = std::make_unique<Runtime>(std::move(config));
        auto sheet = ImageSheet::create("tiles.png", SheetOptions{{{0, 0, 64, 64}}, 256, 256});
        rt->scenes().registerScene("empty", [] { return std::make_unique<TileScene>(nullptr); });
        rt->scenes().registerScene("tiles", [sheet] { return std::make_unique<TileScene>(sheet); });
    }
    ~FadeDrawTest() override {
        rt.reset();
        std::filesystem::remove_all(dir);
    }
    NullRenderBackend& backend() { return static_cast<NullRenderBackend&>(rt->renderer()); }

    std::filesystem::path dir;
    std::unique_ptr<Runtime> rt;
};

TEST_F(FadeDrawTest, AFadingInSceneHasItsTexturesMadeBeforeItShows) {
    rt->gotoScene("empty");
    rt->step();
    rt->gotoScene("tiles", SceneOptions{SceneEffect::Fade, 300, {}});
    while (!rt->scenes().isCreated("tiles"))
        rt->step();
    // The step that put it on stage made its image and scaled copy, and drew none of it.
    EXPECT_EQ(backend().imagesLoaded, 1);
    EXPECT_EQ(backend().texturesScaled, 1);
    EXPECT_TRUE(backend().lastFrame.empty()) << "nothing of the new scene is drawn at alpha 0";
    // The frames that fade it in and the frames after only draw.
    size_t drawn = 0;
    for (int i = 0; i < 30; ++i) {
        rt->step();
        drawn = std::max(drawn, backend().lastFrame.size());
    }
    EXPECT_EQ(drawn, 2u);
    EXPECT_EQ(backend().imagesLoaded, 1);
    EXPECT_EQ(backend().texturesScaled, 1);
    EXPECT_FALSE(rt->scenes().isTransitioning());
}

TEST_F(FadeDrawTest, ADrawTooFaintToChangeAPixelIsSkipped) {
    rt->gotoScene("tiles");
    Group& view = rt->scenes().getScene("tiles")->view();
    struct Case {
        float viewAlpha;
        size_t draws;
    };
    // Alpha is drawn in 256 steps: below half of one step it rounds to nothing.
    const Case cases[] = {{1.0f, 2}, {0.0025f, 2}, {0.0019f, 0}, {0.0005f, 0}, {0.3f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewAlpha);
        view.setAlpha(c.viewAlpha);
        rt->step();
        EXPECT_EQ(backend().lastFrame.size(), c.draws);
    }
    // A faint parent and a faint child multiply: 0.04 x 0.04 rounds to nothing.
    view.setAlpha(0.04f);
    for (const auto& c : view.children())
        c->setAlpha(0.04f);
    rt->step();
    EXPECT_TRUE(backend().lastFrame.empty());
}

TEST_F(FadeDrawTest, PreparingDrawsNothing) {
    auto group = newGroup(rt->stage().root());
    auto sheet = ImageSheet::create("tiles.png", SheetOptions{{{0, 0, 64, 64}}, 256, 256});
    newSprite(*group, sheet, 1, 50, 50);
    group->setAlpha(0);
    rt->step();
    const int frames = backend().framesBegun;
    EXPECT_EQ(backend().imagesLoaded, 0) << "a transparent group is not drawn";
    rt->stage().prepare(*group);
    EXPECT_EQ(backend().imagesLoaded, 1);
    EXPECT_EQ(backend().texturesScaled, 1);
    EXPECT_EQ(backend().framesBegun, frames);
    EXPECT_TRUE(backend().lastFrame.empty());
    group->setAlpha(1);
    rt->step();
    EXPECT_EQ(backend().lastFrame.size(), 1u);
    EXPECT_EQ(backend().texturesScaled, 1) << "the frame uses the prepared copy";
}

} // namespace
