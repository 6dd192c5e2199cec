#pragma once

#include "support/ScopedManualRunLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace tessaly::test {

// A test whose RunLoop::main() runs on a manual clock (see ScopedManualRunLoop).
class ManualClockFixture : public ::testing::Test {
protected:
    RunLoop& loop() { return m_manual.loop(); }
    ManualClock& clock() { return m_manual.clock(); }
    void advance(double seconds) { m_manual.advance(seconds); }

    // Serves the network while the clock moves in start-up ticks of 0.05 s, running `eachTick`
    // after each, until `done` holds; false when `seconds` of real time pass first.
    bool tickUntil(const std::function<bool()>& done, double seconds, const std::function<void()>& eachTick = {})
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            loop().runOnce(0.005);
            advance(0.05);
            if (eachTick)
                eachTick();
        }
        return true;
    }

    ScopedManualRunLoop m_manual;
};

} // namespace tessaly::test
