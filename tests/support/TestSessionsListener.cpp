// Linked into every test program (tessaly_test): each test runs inside standalone sessions of its
// own (support/TestSessions.h), opened before its fixture is made and ended after it is gone.
#include "support/TestSessions.h"

#include <gtest/gtest.h>

namespace {

class TestSessionsListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { tessaly::test::openTestSessions(); }
    void OnTestEnd(const testing::TestInfo&) override { tessaly::test::endTestSessions(); }
};

[[maybe_unused]] const bool g_listening = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new TestSessionsListener);
    return true;
}();

} // namespace
