#pragma once

#include "support/ScopedManualRunLoop.h"

#include <gtest/gtest.h>

namespace tessaly::test {

// A test whose RunLoop::main() runs on a manual clock (see ScopedManualRunLoop).
class ManualClockFixture : public ::testing::Test {
protected:
    RunLoop& loop() { return m_manual.loop(); }
    ManualClock& clock() { return m_manual.clock(); }
    void advance(double seconds) { m_manual.advance(seconds); }

    ScopedManualRunLoop m_manual;
};

} // namespace tessaly::test
