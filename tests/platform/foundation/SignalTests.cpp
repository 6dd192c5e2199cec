// A typed event: its listeners in their order, and connections that end while the signal is sent
// or after the signal is gone.

#include "foundation/Signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::test {
namespace {

TEST(SignalTests, ListenersHearInOrderAndAConnectionEndsItsListenerWhenItGoes)
{
    Signal<const std::string&, int> signal;
    std::vector<std::string> heard;
    auto first
        = signal.connect([&](const std::string& what, int n) { heard.push_back("1 " + what + std::to_string(n)); });
    std::optional<SignalConnection> second
        = signal.connect([&](const std::string& what, int n) { heard.push_back("2 " + what + std::to_string(n)); });
    signal.emit("a", 1);
    second.reset();
    signal.emit("b", 2);
    EXPECT_EQ(heard, (std::vector<std::string> { "1 a1", "2 a1", "1 b2" }));
    EXPECT_EQ(signal.listenerCount(), 1u);
    first.reset();
    EXPECT_FALSE(first.isConnected());
    EXPECT_EQ(signal.listenerCount(), 0u);
}

// While the signal is sent: a listener that ends itself and the one after it is not called again,
// the one it ends is not called at all, and one connected meanwhile first hears the next emission.
TEST(SignalTests, ConnectionsMadeOrEndedWhileTheSignalIsSentTakeEffectForTheNextOne)
{
    Signal<> signal;
    std::vector<std::string> heard;
    SignalConnection first, second, late;
    first = signal.connect([&] {
        heard.push_back("first");
        first.reset();
        second.reset();
        late = signal.connect([&] { heard.push_back("late"); });
    });
    second = signal.connect([&] { heard.push_back("second"); });
    signal.emit();
    signal.emit();
    EXPECT_EQ(heard, (std::vector<std::string> { "first", "late" }));
}

TEST(SignalTests, AConnectionOutlivingItsSignalEndsQuietly)
{
    auto signal = std::make_unique<Signal<int>>();
    int heard = 0;
    SignalConnection connection = signal->connect([&](int n) { heard += n; });
    signal->emit(3);
    signal.reset();
    EXPECT_TRUE(connection.isConnected());
    connection.reset();
    EXPECT_FALSE(connection.isConnected());
    EXPECT_EQ(heard, 3);
}

} // namespace
} // namespace tessaly::test
