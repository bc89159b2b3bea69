// A small program on the simulator's runner, to see the engine draw, take touches and keys, and play
// a sound, in a window or headless: shapes, texts, a spinner, and a dot that follows the touch.
#include <iostream>
#include <memory>

#include "engine/Display.hpp"
#include "engine/Spinner.hpp"
#include "engine/sim/Runner.hpp"

using namespace engine;

namespace {

// What the listeners need after start has returned. Members are destroyed in reverse order, so
// listeners must stay last: they are disconnected before the dot, text and sound they use go away.
struct Demo {
    std::shared_ptr<Circle> dot;
    std::shared_ptr<Text> status;
    std::shared_ptr<Spinner> spinner;
    std::shared_ptr<Sound> click;
    std::vector<ScopedConnection> listeners;
};

void start(sim::Session& s) {
    Runtime& rt = s.runtime;
    Stage& stage = rt.stage();
    auto demo = std::make_shared<Demo>();
    s.keep(demo);
    const float w = float(stage.contentWidth()), h = float(stage.contentHeight());
    stage.setBackgroundColor(Color::rgb255(250, 248, 239));

    auto board = newRoundedRect(stage.root(), w / 2, h / 2, w - 40, w - 40, 12);
    board->setFillColor(Color::rgb255(187, 173, 160));
    // Four tiles and five gaps of 10 fill the board's width of w - 40. With w = 320 a tile is (320
    // - 90) / 4 = 57.5 wide.
    const float cell = (w - 40 - 50) / 4;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // Shapes are placed by their centre: the board's edge, one gap and half a tile, then a
            // tile and a gap for each step. With w = 320 the columns run from 58.75 to 261.25,
            // which leaves 10 on either side.
            auto tile = newRoundedRect(stage.root(), 20 + 10 + cell / 2 + c * (cell + 10),
                                       h / 2 - (w - 40) / 2 + 10 + cell / 2 + r * (cell + 10), cell, cell, 6);
            // Tiles whose row and column add up to a multiple of 3 get the lighter colour, which
            // makes diagonal stripes.
            tile->setFillColor((r + c) % 3 ? Color::rgb255(205, 193, 180) : Color::rgb255(238, 228, 218));
        }
    TextOptions title;
    title.text = "Plinkora";
    title.bold = true;
    title.fontSize = 40;
    title.x = w / 2;
    title.y = 50;
    newText(stage.root(), title)->setFillColor(Color::rgb255(119, 110, 101));
    TextOptions body;
    body.text = "Drag anywhere: the dot follows. Keys and touches are shown below. Ünïcödé ok.";
    body.width = w - 40;
    body.align = TextAlign::Center;
    body.fontSize = 14;
    body.x = w / 2;
    body.y = 100;
    newText(stage.root(), body)->setFillColor(kBlack);
    TextOptions status;
    status.text = "waiting";
    status.fontSize = 16;
    status.x = w / 2;
    status.y = h - 60;
    demo->status = newText(stage.root(), status);
    demo->status->setFillColor(Color::rgb255(40, 40, 160));

    auto line = newLine(stage.root(), 20, h - 90, w - 20, h - 90);
    line->setStrokeColor(Color::rgb255(119, 110, 101));
    line->setStrokeWidth(2);
    demo->spinner = newSpinner(stage.root(), rt.timers(), SpinnerOptions{w / 2, h - 25});
    demo->spinner->start();
    demo->dot = newCircle(stage.root(), w / 2, h / 2, 14);
    demo->dot->setFillColor(Color{0.9f, 0.3f, 0.2f, 0.8f});
    demo->dot->setStrokeColor(kWhite);
    demo->dot->setStrokeWidth(3);
    demo->click = rt.loadSound(std::string(PLINKORA_SIM_TEST_DIR) + "/data/tone.mp3");

    // The listeners take a plain pointer because the demo owns them: a shared_ptr in a listener
    // would keep the demo alive through itself. The session's keep holds the demo meanwhile.
    Demo* d = demo.get();
    demo->listeners.emplace_back(rt.addTouchListener([d, &rt](const TouchEvent& e) {
        d->dot->setX(e.x);
        d->dot->setY(e.y);
        d->status->setText(std::string("touch ") + toString(e.phase) + " " + std::to_string(int(e.x)) + ", " +
                           std::to_string(int(e.y)));
        // The sound plays only when a touch begins, not on each move, and is skipped if none was
        // loaded.
        if (e.phase == TouchPhase::Began && d->click) rt.playSound(*d->click);
        return true;
    }));
    demo->listeners.emplace_back(rt.addKeyListener([d](const KeyEvent& e) {
        if (e.phase == KeyPhase::Down) d->status->setText("key " + e.keyName);
        // Every key but back counts as taken; back is left to the system, so on Android it can
        // close the demo.
        return e.keyName != "back";
    }));
}

} // namespace

int main(int argc, char** argv) {
    sim::GameEntry game;
    game.name = "plinkora-demo";
    game.main = start;
    return sim::run(argc, argv, game);
}
