// Window events as the game hears them.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/sim/SdlDisplay.hpp"
#include "sdl/GlDriver.hpp"
#include "sdl/SdlEvents.hpp"

#include <cmath>
#include <utility>

namespace {

using namespace engine;
using engine::sdl::EventTranslator;
using engine::sdl::WindowGeometry;
using engine::sim::HostEvent;
using Kind = HostEvent::Kind;

// Feeds hand-built SDL events to an EventTranslator and checks the HostEvents that come out, then
// checks window placement, software-renderer detection and real windows opened through SdlDisplay.
// Small builders make the events; Zoomed supplies a content area and window geometry with side
// bars, so a forgotten offset or zoom shows up as a wrong coordinate. A translator remembers the
// held button, the fingers that are down and whether focus was lost, so the order of calls within
// a test matters and each test starts with a fresh one. The tests with real windows skip
// themselves where no video driver can open one.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    // Zeroing the event gives the fields that are not set below a known value.
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}
SDL_Event mouseMotion(int x, int y) {
    // The button state in the motion event stays zero, so the translator can only know about a
    // drag from the press it saw earlier.
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    // SDL gives finger positions as fractions of the window from 0 to 1, not as pixels like the
    // mouse.
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}
SDL_Event window(Uint8 what) {
    // The size fields stay zero, so a translated resize has to take its size from the geometry.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// A 360x640 screen shown zoomed 2x in a 1000x1280 window: 140 pixels of bar on each side.
struct Zoomed {
    ContentArea area = ContentArea::fit({320, 569}, ScaleMode::Letterbox, 360, 640);
    // The 360x640 screen at 2x is 720x1280, and the 280 spare pixels of width split into two bars
    // of 140.
    WindowGeometry geometry{1000, 1280, SDL_FRect{140, 0, 720, 1280}, 360, 640};
    // Undoes the bar, then the zoom, then the device scale. Window x 500 becomes (500 - 140) / 2 =
    // 180, the middle of the 360-pixel screen. There is no bar above the frame, so y skips the
    // first step.
    float contentX(float windowX) const { return area.toContentX((windowX - 140) / 2); }
    float contentY(float windowY) const { return area.toContentY(windowY / 2); }
};

TEST(SdlEvents, MouseIsTouchZeroWhileTheLeftButtonIsHeld) {
    Zoomed z;
    EventTranslator t;
    EXPECT_FALSE(t.translate(mouseMotion(300, 300), z.area, z.geometry)) << "hovering is not touching";
    EXPECT_FALSE(
        t.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 300, 300, SDL_BUTTON_RIGHT), z.area, z.geometry));
    EXPECT_FALSE(t.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 300, 300, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
                             z.area, z.geometry))
        << "SDL's imitation of a finger";

    // The ignored events came first, so this also shows that they do not stand in the way of a
    // real press.
    auto down = t.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 500, 640), z.area, z.geometry);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->kind, Kind::Touch);
    EXPECT_EQ(down->touchPhase, TouchPhase::Began);
    EXPECT_EQ(down->touchId, 0);
    EXPECT_NEAR(down->x, z.area.width / 2.0f, 0.01f) << "the window's centre is the content's centre";
    EXPECT_NEAR(down->y, z.area.height / 2.0f, 0.01f);

    // The window point (140, 0) is the frame's top left corner, device pixel (0, 0); the release
    // below is at the opposite corner, device pixel (360, 640).
    auto moved = t.translate(mouseMotion(140, 0), z.area, z.geometry);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->touchPhase, TouchPhase::Moved);
    EXPECT_NEAR(moved->x, z.contentX(140), 0.01f);
    EXPECT_NEAR(moved->y, z.contentY(0), 0.01f);

    auto up = t.translate(mouseButton(SDL_MOUSEBUTTONUP, 860, 1280), z.area, z.geometry);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->touchPhase, TouchPhase::Ended);
    EXPECT_NEAR(up->x, z.contentX(860), 0.01f);
    // The release clears the held state, so motion counts as hovering again.
    EXPECT_FALSE(t.translate(mouseMotion(300, 300), z.area, z.geometry));
    EXPECT_FALSE(t.translate(mouseButton(SDL_MOUSEBUTTONUP, 300, 300), z.area, z.geometry)) << "no second up";
}

TEST(SdlEvents, FingersGetTheirOwnTouchIds) {
    Zoomed z;
    EventTranslator t;
    auto a = t.translate(finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f), z.area, z.geometry);
    auto b = t.translate(finger(SDL_FINGERDOWN, 91, 0.25f, 0.5f), z.area, z.geometry);
    ASSERT_TRUE(a && b);
    // Finger ids count from 1 because 0 is the mouse's touch. SDL's own ids, 77 and 91, do not
    // reach the game.
    EXPECT_EQ(a->touchId, 1);
    EXPECT_EQ(b->touchId, 2);
    EXPECT_NEAR(a->x, z.area.width / 2.0f, 0.01f);
    // 0.25 of the 1000-pixel window is 250, which the bar and zoom turn into device pixel 55.
    EXPECT_NEAR(b->x, z.contentX(250), 0.01f);
    // The second finger moves while the first is still down, and the id follows the finger rather
    // than the order of events.
    auto bMoved = t.translate(finger(SDL_FINGERMOTION, 91, 0.3f, 0.5f), z.area, z.geometry);
    ASSERT_TRUE(bMoved);
    EXPECT_EQ(bMoved->touchId, 2);
    auto aUp = t.translate(finger(SDL_FINGERUP, 77, 0.5f, 0.5f), z.area, z.geometry);
    ASSERT_TRUE(aUp);
    EXPECT_EQ(aUp->touchId, 1);
    EXPECT_EQ(aUp->touchPhase, TouchPhase::Ended);
    // Once lifted, finger 77 is forgotten, so a late motion starts no touch.
    EXPECT_FALSE(t.translate(finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f), z.area, z.geometry));
}

TEST(SdlEvents, KeyNames) {
    // Escape stands in for the back key on a keyboard without one, and both enter keys share a
    // name.
    const std::pair<SDL_Keycode, const char*> named[] = {
        {SDLK_a, "a"},         {SDLK_z, "z"},          {SDLK_ESCAPE, "back"},    {SDLK_AC_BACK, "back"},
        {SDLK_SPACE, "space"}, {SDLK_UP, "up"},        {SDLK_DOWN, "down"},      {SDLK_LEFT, "left"},
        {SDLK_RIGHT, "right"}, {SDLK_RETURN, "enter"}, {SDLK_KP_ENTER, "enter"},
    };
    for (auto [code, name] : named)
        EXPECT_EQ(sdl::keyName(code), std::optional<std::string>(name)) << name;
    // Keys without a name give nullopt, and the translator then drops their events, as the last
    // check shows with F1.
    EXPECT_FALSE(sdl::keyName(SDLK_F1));
    EXPECT_FALSE(sdl::keyName(SDLK_LSHIFT));

    Zoomed z;
    EventTranslator t;
    auto down = t.translate(key(SDL_KEYDOWN, SDLK_ESCAPE), z.area, z.geometry);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->kind, Kind::Key);
    EXPECT_EQ(down->key.keyName, "back");
    EXPECT_EQ(down->key.phase, KeyPhase::Down);
    // Holding a key makes SDL repeat the key-down; the game hears one down and one up.
    EXPECT_FALSE(t.translate(key(SDL_KEYDOWN, SDLK_ESCAPE, true), z.area, z.geometry)) << "auto-repeat";
    auto up = t.translate(key(SDL_KEYUP, SDLK_ESCAPE), z.area, z.geometry);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->key.phase, KeyPhase::Up);
    EXPECT_FALSE(t.translate(key(SDL_KEYDOWN, SDLK_F1), z.area, z.geometry));
}

TEST(SdlEvents, WindowLifeBecomesApplicationEvents) {
    Zoomed z;
    EventTranslator t;
    // Reduces an event to its kind, or nullopt when the translator ignores it. The calls share one
    // translator, so each result depends on the ones before.
    auto kindOf = [&](const SDL_Event& e) -> std::optional<Kind> {
        auto h = t.translate(e, z.area, z.geometry);
        return h ? std::optional<Kind>(h->kind) : std::nullopt;
    };
    EXPECT_EQ(kindOf(window(SDL_WINDOWEVENT_FOCUS_GAINED)), std::nullopt) << "starting focused is no resume";
    EXPECT_EQ(kindOf(window(SDL_WINDOWEVENT_FOCUS_LOST)), Kind::Suspend);
    // Only a change of focus counts: a second loss is silent, and a gain means resume only after a
    // loss.
    EXPECT_EQ(kindOf(window(SDL_WINDOWEVENT_FOCUS_LOST)), std::nullopt);
    EXPECT_EQ(kindOf(window(SDL_WINDOWEVENT_FOCUS_GAINED)), Kind::Resume);
    EXPECT_EQ(kindOf(window(SDL_WINDOWEVENT_EXPOSED)), Kind::Exposed);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(kindOf(quit), Kind::Quit);
    auto resized = t.translate(window(SDL_WINDOWEVENT_SIZE_CHANGED), z.area, z.geometry);
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->kind, Kind::Resized);
    // The width comes from the geometry passed in, as the event itself carries zero.
    EXPECT_EQ(resized->width, 1000);
}

TEST(SdlWindow, AScreenLargerThanTheDesktopOpensScaledDownAndCentred) {
    const SDL_Rect desktop{0, 30, 1920, 1050}; // a panel takes the top 30 pixels
    struct Case {
        int width, height;
        SDL_Rect expected;
    };
    // The desktop is 1920x1050. Too tall: 1050 / 1920 = 0.546875, so 1080 shrinks to 590.6, cut to
    // 590, and x is (1920 - 590) / 2 = 665. Too wide: 1920 / 2400 = 0.8 gives 800 high, and y is
    // 30 + (1050 - 800) / 2 = 155. A screen that fits keeps its size and leaves centring to SDL.
    const Case cases[] = {
        {360, 640, {int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), 360, 640}}, // fits as it is
        {1080, 1920, {665, 30, 590, 1050}},                                              // too tall
        {2400, 1000, {0, 155, 1920, 800}},                                               // too wide
    };
    for (const Case& c : cases) {
        const SDL_Rect got = engine::sdl::placeWindow(c.width, c.height, desktop);
        EXPECT_EQ(got.x, c.expected.x) << c.width;
        EXPECT_EQ(got.y, c.expected.y) << c.width;
        EXPECT_EQ(got.w, c.expected.w) << c.width;
        EXPECT_EQ(got.h, c.expected.h) << c.width;
    }

    // The frame keeps the device's size and fills the scaled window, so a click lands on the content
    // point it shows.
    const SDL_Rect window = engine::sdl::placeWindow(1080, 1920, desktop);
    const WindowGeometry geometry{window.w, window.h, engine::sdl::fitFrame(1080, 1920, window.w, window.h), 1080,
                                  1920};
    // 1080 / 320 = 3.375, and 569 units at that scale come to 1920.4 pixels, so the content fills
    // the screen without offsets.
    const ContentArea area{320, 569, 3.375f, 0, 0}; // the 1080 x 1920 screen's content
    const float zoom = float(window.h) / 1920;
    EventTranslator t;
    for (auto [cx, cy] : {std::pair{160.0f, 284.0f}, std::pair{20.0f, 40.0f}, std::pair{300.0f, 500.0f}}) {
        // Goes the opposite way to the translator: content to device pixels, then through the zoom
        // to the window. Translating the click must lead back to the starting point.
        const float wx = geometry.frame.x + area.toPixelsX(cx) * zoom, wy = geometry.frame.y + area.toPixelsY(cy) * zoom;
        auto down = t.translate(mouseButton(SDL_MOUSEBUTTONDOWN, int(std::lround(wx)), int(std::lround(wy))), area,
                                geometry);
        ASSERT_TRUE(down);
        // Mouse positions are whole window pixels, so rounding loses up to half of one. One window
        // pixel is 1 / (0.546875 * 3.375), about 0.54 content units.
        const float windowPixel = 1 / (zoom * area.scale); // in content units
        EXPECT_NEAR(down->x, cx, windowPixel);
        EXPECT_NEAR(down->y, cy, windowPixel);
        // Releases the button so that the next point begins a new touch; the result is not needed.
        t.translate(mouseButton(SDL_MOUSEBUTTONUP, 0, 0), area, geometry);
    }
}

TEST(SdlWindow, GlDriversThatDrawOnTheCpuAreToldApart) {
    struct Case {
        const char* glRenderer;
        bool software;
    };
    // The sixth name mentions LLVM though it belongs to a graphics card, so that word alone must
    // not mark a driver as software.
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"", false}, // not a GL renderer
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::sdl::isSoftwareRasteriser(c.glRenderer), c.software) << c.glRenderer;
}

// A real window drawn by SDL's software renderer, for a 90 x 160 device screen; null with the
// reason when no video driver can open one.
std::unique_ptr<sim::SdlDisplay> openWindow(std::string& error) {
    // Headless mode is not requested, so open tries for a real window; on failure the caller gets
    // null with the reason in error.
    sim::DisplayConfig config;
    config.softwareRenderer = true;
    config.width = 90;
    config.height = 160;
    return sim::SdlDisplay::open(config, error);
}

// A real window on SDL's offscreen video driver: the frame keeps the device's size and pushed
// events come back translated, whether polled or waited for.
TEST(SdlWindow, DrawsAtTheDeviceSizeAndPumpsEvents) {
#ifdef __SANITIZE_ADDRESS__
    // The skip returns from the test, so in an address-sanitizer build the rest compiles but does
    // not run.
    GTEST_SKIP() << "SDL's video start-up leaks inside the system's graphics libraries, which it unloads "
                    "again, so the leak checker can neither name nor suppress them";
#endif
    std::string error;
    auto display = openWindow(error);
    if (!display) GTEST_SKIP() << "no video driver here: " << error;
    // The backend belongs to the display and is valid only as long as the display is.
    RenderBackend& r = display->backend();
    EXPECT_EQ(r.outputSize().width, 90);
    EXPECT_EQ(r.outputSize().height, 160);
    r.beginFrame(Color{0, 1, 0, 1});
    r.endFrame();
    // Shows the finished frame again without drawing; the pixels read next must still be there
    // after it.
    display->refresh();
    Bitmap frame = r.readPixels();
    ASSERT_EQ(frame.width, 90);
    EXPECT_EQ(frame.pixel(45, 80)[1], 255);
    EXPECT_EQ(frame.pixel(45, 80)[0], 0);

    const ContentArea area = ContentArea::fit({320, 569}, ScaleMode::Letterbox, 90, 160);
    // Opening a window queues events of its own. Draining them first makes the exact count of two
    // below possible.
    display->pollEvents(area); // whatever the window said when it opened
    SDL_Event down = mouseButton(SDL_MOUSEBUTTONDOWN, 45, 80);
    // SDL copies the event into its queue, so the local may be reused or go away.
    SDL_PushEvent(&down);
    SDL_Event k = key(SDL_KEYDOWN, SDLK_SPACE);
    SDL_PushEvent(&k);
    auto events = display->pollEvents(area);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, Kind::Touch);
    // (45, 80) is the centre of the 90x160 screen. One device pixel is about 3.6 content units
    // here, so a tolerance of 0.5 allows no pixel of error.
    EXPECT_NEAR(events[0].x, area.width / 2.0f, 0.5f);
    EXPECT_EQ(events[1].key.keyName, "space");

    // Waiting for the window's next event loses none: the one that ends the wait comes back too.
    SDL_Event up = mouseButton(SDL_MOUSEBUTTONUP, 45, 80);
    // The release only counts because the display remembers the press from the earlier poll.
    SDL_PushEvent(&up);
    events = display->waitEvents(area, 1000);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].touchPhase, TouchPhase::Ended);
    // With nothing queued the wait gives up after its 1 ms and returns an empty list.
    EXPECT_TRUE(display->waitEvents(area, 1).empty());
}

// With SDL's software renderer a window of the frame's size is drawn straight into: its last frame
// is shown again and read back from the window itself, until the window changes size; then the
// display says the frame is gone, and the next one is drawn to be scaled into the window.
TEST(SdlWindow, AFrameDrawnIntoTheWindowLastsUntilTheWindowChangesSize) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "SDL's video start-up leaks inside the system's graphics libraries (see above)";
#endif
    std::string error;
    auto display = openWindow(error);
    if (!display) GTEST_SKIP() << "no video driver here: " << error;
    SDL_Window* window = nullptr;
    // The display is not asked for its window, so it is looked up by SDL's id. Ids start at 1 and
    // are not reused, so windows from earlier tests can push this one higher; the search goes up
    // to 99.
    for (Uint32 id = 1; id < 100 && !window; ++id)
        window = SDL_GetWindowFromID(id);
    ASSERT_TRUE(window);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // A window manager may choose another size, and then frames would not be drawn straight into
    // the window, which is the case under test.
    if (w != 90 || h != 160) GTEST_SKIP() << "the window did not open at the frame's size";

    RenderBackend& r = display->backend();
    auto draw = [&](Color c) {
        r.beginFrame(c);
        r.endFrame();
    };
    draw(Color{0, 0, 1, 1});
    // True means that the display still had a frame to show.
    EXPECT_TRUE(display->refresh());
    Bitmap frame = r.readPixels();
    ASSERT_EQ(frame.width, 90);
    EXPECT_EQ(frame.pixel(10, 10)[2], 255);

    SDL_SetWindowSize(window, 180, 320);
    // The poll lets the display learn of the new size; the returned events are not needed.
    display->pollEvents(ContentArea::fit({320, 569}, ScaleMode::Letterbox, 90, 160));
    EXPECT_FALSE(display->refresh()) << "the frame went with the window's old surface";
    // With the frame gone, reading back gives an empty bitmap of width 0 and no stale pixels.
    EXPECT_EQ(r.readPixels().width, 0);
    draw(Color{1, 0, 0, 1});
    EXPECT_TRUE(display->refresh());
    frame = r.readPixels();
    ASSERT_EQ(frame.width, 90) << "the frame keeps the device's size";
    // Read at the centre of the 90x160 frame although the window is now 180x320: scaling happens
    // on the way to the window and does not show in what is read back.
    EXPECT_EQ(frame.pixel(45, 80)[0], 255);
    EXPECT_EQ(frame.pixel(45, 80)[2], 0);
}

} // namespace
