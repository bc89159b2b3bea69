// Every text of the translation file laid out where a screen shows it, in each of the game's four
// languages, on phone screens of 1 to 4 pixels per content unit and on a 3:4 tablet, and measured by
// the renderer that draws it (the screen's own font and pixel size): each has to stay inside the
// part of the screen that is its own, clear of the headings, switches and buttons beside it.
#include <fstream>
#include <functional>
#include <optional>
#include <set>

#include "PagesFixture.hpp"
#include "engine/Shapes.hpp"
#include "engine/sim/SdlDisplay.hpp"
#include "engine/widgets/TableView.hpp"
#include "game/game.hpp"
#include "game/helpers/textStore.hpp"
#include "game/menu.hpp"

using namespace pagestest;

namespace {

// Room kept between a text and an edge it must not reach.
constexpr float kPad = 2;

// The ribbon (tools/art/icons.py, banner) is drawn on a 125 x 43 frame: its band runs from x 12 to
// 113 and from y 1.5 to 25; the tails beside it are no place for text.
constexpr float kBandLeft = 12.0f / 125, kBandRight = 113.0f / 125;
constexpr float kBandTop = 1.5f / 43, kBandBottom = 25.0f / 43;
// Its tails hang from x 1 to 20 (and mirrored) and from y 9 to 33.
constexpr float kTailLeft = 1.0f / 125, kTailRight = 20.0f / 125;
constexpr float kTailTop = 9.0f / 43, kTailBottom = 33.0f / 43;
// The button (button_face there) has a lit face above a lip 4 of its 25 units high.
constexpr float kFaceBottom = 21.0f / 25;

// The widest figures a dialog or a leaderboard row holds: a five-digit score, a three-digit win count.
constexpr int kScore = 20480;
constexpr int kWins = 999;

// One text that a screen shows: the keys it is made of, the text itself, the room its lines must
// stay in and what they must not cover.
struct Spot {
    std::vector<std::string> keys; // none: a text the screen shows as it stands in every language
    std::string text;
    std::function<engine::Bounds(const engine::Text&)> box;
    std::function<std::vector<engine::Bounds>()> avoid = [] { return std::vector<engine::Bounds>{}; };
};

struct Screen {
    const char* name;
    std::function<void()> open;
    std::function<const engine::Group&()> root;
    std::function<std::vector<Spot>()> spots; // asked once the screen is open
};

bool overlaps(const engine::Bounds& a, const engine::Bounds& b) {
    return a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
}

bool inside(const engine::Bounds& a, const engine::Bounds& room) {
    const float slack = 0.01f;
    return a.xMin >= room.xMin - slack && a.xMax <= room.xMax + slack && a.yMin >= room.yMin - slack &&
           a.yMax <= room.yMax + slack;
}

std::string describe(const engine::Bounds& b) {
    char s[80];
    std::snprintf(s, sizeof s, "(%.1f, %.1f)-(%.1f, %.1f)", b.xMin, b.yMin, b.xMax, b.yMax);
    return s;
}

// Every text drawn under the group.
void collectTexts(const engine::Group& g, std::vector<std::shared_ptr<engine::Text>>& out) {
    for (const auto& c : g.children()) {
        if (auto t = std::dynamic_pointer_cast<engine::Text>(c)) out.push_back(t);
        if (c->isGroup()) collectTexts(static_cast<const engine::Group&>(*c), out);
    }
}

// The first sprite of the frame directly under the group.
std::shared_ptr<engine::Sprite> spriteOf(const engine::Group& g, int frame) {
    for (const auto& c : g.children())
        if (auto s = std::dynamic_pointer_cast<engine::Sprite>(c); s && s->frame() == frame) return s;
    return nullptr;
}

// The keys of the shipped translation file.
std::set<std::string> translationKeys(const std::string& path) {
    std::ifstream in(path);
    std::set<std::string> keys;
    std::string line;
    std::getline(in, line); // the header
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (auto cells = game::splitCsvLine(line); cells && !line.empty()) keys.insert(cells->front());
    }
    return keys;
}

// A language and a screen: phones from 1 to 4 pixels per content unit, and a 3:4 tablet.
struct Setting {
    const char* language;
    int width, height;
};

void PrintTo(const Setting& s, std::ostream* os) {
    *os << s.language << " on " << s.width << "x" << s.height;
}

class TextFitTest : public PagesRun, public ::testing::WithParamInterface<Setting> {
protected:
    void SetUp() override {
        const Setting setting = GetParam();
        auto profile = device("simulator", setting.width, setting.height);
        profile.language = setting.language;
        shippedTexts = true;
        ASSERT_NO_FATAL_FAILURE(startDrawn(profile));
    }

    std::string L(const std::string& key) { return utils().returnLocalString(key); }
    std::string L(const std::string& key, int value) {
        return utils().returnLocalString(key, std::nullopt, nlohmann::json(value));
    }

    // Where each line of the text goes. A one-line text is as wide as it measures. A text area
    // holds its lines at its top, one line height apart, each as wide as the renderer draws it at
    // this screen's pixel size and placed by the alignment.
    std::vector<engine::Bounds> lines(const engine::Text& t) const {
        const engine::Bounds b = t.contentBounds();
        if (!t.isTextArea()) return {b};
        const float scale = runtime->stage().contentArea().scale;
        const float step = t.lineHeight();
        std::vector<engine::Bounds> out;
        for (size_t i = 0; i < t.lines().size(); ++i) {
            engine::TextRequest one = t.request(scale);
            one.utf8 = t.lines()[i];
            one.lineHeight = 0;
            const float w = float(display->backend().measureText(one).width) / scale;
            float left = b.xMin;
            if (t.align() == engine::TextAlign::Center) left += (b.width() - w) / 2;
            if (t.align() == engine::TextAlign::Right) left = b.xMax - w;
            const float top = b.yMin + step * float(i);
            out.push_back({left, top, left + w, top + step});
        }
        return out;
    }
    // The height of one line in the text's font.
    float lineHeight(const engine::Text& t) const { return t.lineHeight(); }

};

TEST_P(TextFitTest, EveryTextFitsWhereItsScreenShowsIt) {
    auto& overlay = *ctx->overlay;
    const float W = float(runtime->stage().contentWidth());
    const int bannerFrame = frame("images/tileSheet", "banner");
    const int switchFrames[] = {frame("images/tileSheet", "on"), frame("images/tileSheet", "off")};

    auto menu = [&] { return dynamic_cast<game::Menu*>(runtime->scenes().getScene("menu")); };
    auto game = [&] { return dynamic_cast<game::GameScene*>(runtime->scenes().getScene("game")); };
    auto go = [&](const std::string& scene, nlohmann::json params = nullptr) {
        overlay.CloseOverGroup();
        runtime->runFor(300);
        utils().changeScene(scene, params);
        runtime->runFor(400);
    };
    auto showDialog = [&](const std::function<void()>& show) {
        show();
        runtime->runFor(300); // past the slide-in
    };
    auto panel = [&]() -> const engine::Group& { return *overlay.panel(); };

    // A ribbon's band; a button's lit face.
    auto band = [](const engine::DisplayObject& ribbon) {
        const engine::Bounds b = ribbon.contentBounds();
        return engine::Bounds{b.xMin + b.width() * kBandLeft + kPad, b.yMin + b.height() * kBandTop,
                              b.xMin + b.width() * kBandRight - kPad, b.yMin + b.height() * kBandBottom};
    };
    // All that the ribbon paints: its band and its two tails.
    auto ribbon = [](const engine::DisplayObject& r) {
        const engine::Bounds b = r.contentBounds();
        const float w = b.width(), h = b.height();
        return std::vector<engine::Bounds>{{b.xMin + w * kBandLeft, b.yMin + h * kBandTop,
                                            b.xMin + w * kBandRight, b.yMin + h * kBandBottom},
                                           {b.xMin + w * kTailLeft, b.yMin + h * kTailTop,
                                            b.xMin + w * kTailRight, b.yMin + h * kTailBottom},
                                           {b.xMax - w * kTailRight, b.yMin + h * kTailTop,
                                            b.xMax - w * kTailLeft, b.yMin + h * kTailBottom}};
    };
    auto face = [](const engine::DisplayObject& button) {
        const engine::Bounds b = button.contentBounds();
        return engine::Bounds{b.xMin + kPad, b.yMin, b.xMax - kPad, b.yMin + b.height() * kFaceBottom};
    };

    // A dialog: the header on the ribbon's band, the body in the box clear of the buttons, the
    // dismiss label on its button.
    auto dialog = [&](std::vector<std::string> headerKeys, std::string header, std::string bodyKey,
                      std::string body, std::string dismissKey = "") {
        std::vector<Spot> spots{
            {headerKeys, header, [&](const engine::Text&) { return band(*spriteOf(panel(), bannerFrame)); }},
            {{bodyKey},
             body,
             [&](const engine::Text&) {
                 for (const auto& c : panel().children())
                     if (auto box = std::dynamic_pointer_cast<engine::RoundedRect>(c))
                         return box->contentBounds();
                 ADD_FAILURE() << "the dialog has no box";
                 return engine::Bounds{};
             },
             [&] {
                 std::vector<engine::Bounds> avoid = ribbon(*spriteOf(panel(), bannerFrame));
                 avoid.push_back(overlay.dismissButton()->contentBounds());
                 if (overlay.actionButton()) avoid.push_back(overlay.actionButton()->contentBounds());
                 return avoid;
             }}};
        if (!dismissKey.empty())
            spots.push_back({{dismissKey}, L(dismissKey), [&](const engine::Text&) {
                                 return face(*overlay.dismissButton());
                             }});
        return spots;
    };

    // A caption stands on its info box, flush with its left edge, and ends where the box ends.
    auto caption = [&](const char* key, std::shared_ptr<engine::Rect> box) {
        return Spot{{key}, L(key), [box](const engine::Text& t) {
                        const engine::Bounds b = box->contentBounds(), own = t.contentBounds();
                        return engine::Bounds{b.xMin, own.yMin, b.xMax, own.yMax};
                    }};
    };

    // A list page's title on its ribbon, and each row's texts: the heading (or link) and the
    // description inside the row, clear of each other and of the row's switch.
    auto listPage = [&](const char* titleKey) {
        std::vector<Spot> spots{
            {{titleKey}, L(titleKey), [&](const engine::Text&) { return band(*page()->banner()); }}};
        const auto& list = *modules().settings.list();
        for (size_t i = 0; i < list.getNumRows(); ++i) {
            auto row = list.rowGroup(i);
            EXPECT_TRUE(row) << "row " << i << " is drawn";
            if (!row) continue;
            engine::Bounds rowBox;
            for (const auto& c : row->children())
                if (auto r = std::dynamic_pointer_cast<engine::Rect>(c)) {
                    rowBox = r->contentBounds();
                    break;
                }
            rowBox.xMax -= kPad;
            std::vector<engine::Bounds> switches;
            for (int f : switchFrames)
                if (auto s = spriteOf(*row, f)) switches.push_back(s->contentBounds());
            for (auto& b : switches)
                b.xMin -= kPad;
            const auto inRow = [rowBox](const engine::Text&) { return rowBox; };

            const auto& params = list.rowParams(i);
            const std::string name = params.value("name", "");
            if (name.empty()) {
                // A leaderboard row's score line.
                spots.push_back({{"score2", "wins"},
                                 L("score2") + std::to_string(kScore) + L("wins") + std::to_string(kWins),
                                 inRow});
                continue;
            }
            const std::string headKey = name + (params.contains("url") ? "_button" : "_head");
            std::vector<std::shared_ptr<engine::Text>> texts;
            collectTexts(*row, texts);
            auto linesOf = [this, texts](const std::string& shown) {
                for (auto& t : texts)
                    if (t->text() == shown) return lines(*t);
                return std::vector<engine::Bounds>{};
            };
            auto besides = [switches, linesOf](std::string other) {
                return [switches, linesOf, other] {
                    auto avoid = linesOf(other);
                    avoid.insert(avoid.end(), switches.begin(), switches.end());
                    return avoid;
                };
            };
            spots.push_back({{headKey}, L(headKey), inRow, besides(L(name))});
            spots.push_back({{name}, L(name), inRow, besides(L(headKey))});
        }
        return spots;
    };
    auto pageRoot = [&]() -> const engine::Group& { return page()->view(); };
    auto title = [&](const char* key) {
        return std::vector<Spot>{
            {{key}, L(key), [&](const engine::Text&) { return band(*page()->banner()); }}};
    };
    // A profile label: one line in its own box, on the screen.
    auto label = [&](std::vector<std::string> keys, std::string text) {
        return Spot{keys, text, [this, W](const engine::Text& t) {
                        engine::Bounds b = t.contentBounds();
                        b.xMax = std::min(b.xMax, W - kPad);
                        b.yMax = b.yMin + lineHeight(t);
                        return b;
                    }};
    };

    const std::vector<Screen> screens = {
        {"menu", [&] { go("menu"); }, [&]() -> const engine::Group& { return menu()->view(); },
         [&] {
             return std::vector<Spot>{
                 {{"1player"},
                  L("1player"),
                  [&](const engine::Text&) { return face(*menu()->control("matchGame")); }},
                 {{"original"}, L("original"), [&](const engine::Text&) {
                      return face(*menu()->control("original"));
                  }}};
         }},
        {"help", [&] { showDialog([&] { menu()->act("help"); }); }, panel,
         [&] { return dialog({"help_header"}, L("help_header"), "help", L("help")); }},
        {"no leaderboards yet", [&] { showDialog([&] { menu()->act("leaderboard"); }); }, panel,
         [&] { return dialog({"info"}, L("info"), "nointernetText", L("nointernetText")); }},
        {"timed game before any leaderboard", [&] { showDialog([&] { menu()->act("matchGame"); }); }, panel,
         [&] { return dialog({"info"}, L("info"), "nointernetText2", L("nointernetText2")); }},
        {"classic game",
         [&] {
             go("game", {{"gameType", "original"}});
         },
         [&]() -> const engine::Group& { return game()->view(); },
         [&] {
             return std::vector<Spot>{caption("score", game()->scoreArea()),
                                      caption("best", game()->highscoreArea())};
         }},
        {"won game",
         [&] {
             game()->loop().currentScore = kScore;
             showDialog([&] { game()->showWinScreen(); });
         },
         panel, [&] { return dialog({}, "game over", "wonScore", L("wonScore", kScore), "tryAgain"); }},
        {"lost game", [&] { showDialog([&] { game()->showLoseScreen(); }); }, panel,
         [&] { return dialog({}, "game over", "yourScore", L("yourScore", kScore), "tryAgain"); }},
        {"timed game",
         [&] {
             go("menu");
             go("game", {{"gameType", "matchGame"}});
         },
         [&]() -> const engine::Group& { return game()->view(); },
         [&] {
             return std::vector<Spot>{caption("score", game()->scoreArea()),
                                      caption("movesleft", game()->highscoreArea()),
                                      caption("time", game()->starArea())};
         }},
        {"timed game over",
         [&] {
             game()->loop().currentScore = kScore;
             showDialog([&] { game()->showEndMatchScreen(); });
         },
         panel, [&] { return dialog({}, "game over", "yourScore2", L("yourScore2", kScore), "tryAgain"); }},
        {"settings",
         [&] {
             go("subPage", {{"pageType", "settings"}});
         },
         pageRoot, [&] { return listPage("settings"); }},
        {"privacy",
         [&] {
             // Every row, whichever platform it is for: they are all drawn alike.
             for (auto& row : ctx->config.privacy.data)
                 row.erase("platform");
             open("privacy");
         },
         pageRoot, [&] { return listPage("privacy"); }},
        {"leaderboard",
         [&] {
             const nlohmann::json row = {{"data",
                                          {{"userId", "u1"},
                                           {"userName", "mango417"},
                                           {"rank", 1},
                                           {"score", kScore},
                                           {"wins", kWins}}}};
             utils().data["leaderboard"]["top_score"] = nlohmann::json::array({row});
             utils().data["leaderboard"]["match_game"] = nlohmann::json::array({row});
             open("leaderboard");
         },
         pageRoot, [&] { return listPage("leaderboard"); }},
        {"timed leaderboard", [&] { open("timedLeaderboard"); }, pageRoot,
         [&] { return listPage("timedLeaderboard"); }},
        {"profile", [&] { open("info"); }, pageRoot,
         [&] {
             auto spots = title("profile");
             spots.push_back(label({}, "Avatar:"));
             for (const char* key : {"displayName", "topScore", "rank", "wins2", "gamePack"})
                 spots.push_back(label({key}, L(key)));
             return spots;
         }},
        {"levels", [&] { open("levels"); }, pageRoot, [&] { return title("levels"); }},
    };

    std::set<std::string> laidOut;
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        screen.open();
        std::vector<std::shared_ptr<engine::Text>> shown;
        collectTexts(screen.root(), shown);
        for (const Spot& spot : screen.spots()) {
            laidOut.insert(spot.keys.begin(), spot.keys.end());
            const std::string what = spot.keys.empty() ? "\"" + spot.text + "\"" : spot.keys.front();
            EXPECT_FALSE(spot.text.empty()) << what << " has no text";
            std::shared_ptr<engine::Text> text;
            for (auto& t : shown)
                if (t->text() == spot.text && t->isVisible()) text = t;
            if (!text) {
                ADD_FAILURE() << what << " \"" << spot.text << "\" is not on the screen";
                continue;
            }
            const engine::Bounds room = spot.box(*text);
            const auto avoid = spot.avoid();
            for (const auto& line : lines(*text)) {
                EXPECT_TRUE(inside(line, room)) << what << " \"" << spot.text << "\" has a line at "
                                                << describe(line) << ", outside its room " << describe(room);
                for (const auto& other : avoid)
                    EXPECT_FALSE(overlaps(line, other)) << what << " \"" << spot.text << "\" has a line at "
                                                        << describe(line) << " over " << describe(other);
            }
        }
    }

    // Every text of the file has been laid out somewhere.
    for (const auto& key : translationKeys(runtime->pathForFile("helpers/translation.txt")))
        EXPECT_TRUE(laidOut.count(key)) << key << " is shown on no screen checked here";
}

std::vector<Setting> settings() {
    const std::pair<int, int> screens[] = {{320, 480},   {480, 720},   {640, 960}, {960, 1440},
                                           {1080, 1920}, {1280, 1920}, {768, 1024}};
    std::vector<Setting> out;
    for (const char* language : {"en", "es", "fr", "pt"})
        for (auto [w, h] : screens)
            out.push_back({language, w, h});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFitTest, ::testing::ValuesIn(settings()), [](const auto& info) {
    return std::string(info.param.language) + "_" + std::to_string(info.param.width) + "x" +
           std::to_string(info.param.height);
});

} // namespace
