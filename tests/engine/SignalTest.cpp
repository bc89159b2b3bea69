/*
 * Checks that emit calls listeners synchronously in connection order, including when they emit,
 * connect or disconnect during the dispatch. Handles and the signal may end in either order.
 */
#include "engine/Signal.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Signal, DeliversToEveryListenerInOrderBeforeReturning) {
    engine::Signal<int> signal;
    std::vector<std::string> log;
    auto a = signal.connect([&](int v) { log.push_back("a" + std::to_string(v)); });
    auto b = signal.connect([&](int v) {
        log.push_back("b" + std::to_string(v));
        // The condition also ends the recursion: the nested emit passes 2, which emits nothing
        // more.
        if (v == 1) signal.emit(2); // nested dispatch runs to its end inside this one
    });
    signal.emit(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "a2", "b2"}));
}

TEST(Signal, ChangesDuringDispatchAreSafe) {
    engine::Signal<> signal;
    std::vector<std::string> log;
    // Declared ahead of the listener that captures them by reference; second is filled in before
    // the first emit.
    engine::Connection second;
    engine::Connection added;
    auto first = signal.connect([&] {
        log.push_back("first");
        second.disconnect();                                     // removed before its turn: not called
        added = signal.connect([&] { log.push_back("added"); }); // waits for the next dispatch
    });
    second = signal.connect([&] { log.push_back("second"); });
    signal.emit();
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    // Otherwise the next emit would connect yet another listener and log "first" again.
    first.disconnect();
    log.clear();
    signal.emit();
    EXPECT_EQ(log, (std::vector<std::string>{"added"}));
}

TEST(Signal, ScopedConnectionEndsWithItsOwnerAndMayOutliveTheSignal) {
    int calls = 0;
    // Outlives the signal declared in the block below, so its later reset acts on a connection
    // whose signal is gone.
    engine::ScopedConnection outlives;
    {
        engine::Signal<> signal;
        {
            engine::ScopedConnection scoped = signal.connect([&] { ++calls; });
            signal.emit();
        }
        signal.emit();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(signal.listenerCount(), 0u);
        outlives = signal.connect([&] { ++calls; });
    }
    EXPECT_FALSE(outlives.connected()); // the signal is gone; resetting the handle is harmless
    outlives.reset();
}

} // namespace
