/*
 * Checks that callback_proxy passes the three forms of call, with bytes, with a key and with
 * nothing, to the member functions bound for them on one listener.
 */
#include "server/assets/callback_proxy.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessaly {
namespace {

class Listener {
public:
    virtual ~Listener() = default;
    // Writes id, size and first byte as one string: bytes 7, 8 give "art.bld:2:7", and a null
    // pointer gives "none" instead of being read.
    void onResult(const std::string& id, const std::uint8_t* bytes, std::size_t size)
    {
        results.push_back(id + ":" + std::to_string(size) + ":" + (bytes ? std::to_string(bytes[0]) : "none"));
    }
    virtual void onKey(const std::string& key) { keys.push_back("base " + key); }
    void onTrigger() { ++triggers; }

    std::vector<std::string> results;
    std::vector<std::string> keys;
    int triggers = 0;
};

class DerivedListener : public Listener {
public:
    void onKey(const std::string& key) override { keys.push_back("derived " + key); }
};

TEST(CallbackProxy, EachFormReachesItsMemberFunction)
{
    Listener listener;
    callback_proxy<Listener> proxy(&listener, &Listener::onResult, &Listener::onKey, &Listener::onTrigger);
    // The calls go through the base type, so they reach the proxy's own versions by virtual
    // dispatch.
    cppCallback& callback = proxy;
    const std::uint8_t bytes[] = { 7, 8 };
    callback.call("art.bld", bytes, 2);
    callback.call("art.bld", nullptr, 0);
    callback.call(std::string("key-1"));
    callback.call();
    EXPECT_EQ(listener.results, (std::vector<std::string> { "art.bld:2:7", "art.bld:0:none" }));
    EXPECT_EQ(listener.keys, (std::vector<std::string> { "base key-1" }));
    EXPECT_EQ(listener.triggers, 1);
    EXPECT_EQ(proxy.object(), &listener);
    EXPECT_EQ(proxy.context(), nullptr);
}

// A pointer to a virtual member picks the override when called, so binding Listener::onKey still
// runs the derived one.
TEST(CallbackProxy, AVirtualMemberIsResolvedOnTheObjectAtCallTime)
{
    DerivedListener derived;
    callback_proxy<Listener> proxy(&derived, nullptr, &Listener::onKey);
    proxy.call(std::string("k"));
    EXPECT_EQ(derived.keys, (std::vector<std::string> { "derived k" }));
}

TEST(CallbackProxy, UnboundFormsDoNothing)
{
    Listener listener;
    callback_proxy<Listener> onlyTrigger(&listener, nullptr, nullptr, &Listener::onTrigger);
    onlyTrigger.call("x", nullptr, 0);
    onlyTrigger.call(std::string("y"));
    onlyTrigger.call();
    EXPECT_TRUE(listener.results.empty());
    EXPECT_TRUE(listener.keys.empty());
    EXPECT_EQ(listener.triggers, 1);
    // A proxy built with nothing bound has no object either; calling it must be harmless, and bind
    // can supply both later.
    callback_proxy<Listener> empty;
    empty.call();
    empty.bind(&listener, &Listener::onResult);
    empty.call("z", nullptr, 0);
    EXPECT_EQ(listener.results.size(), 1u);
}

// The listener deletes the very string passed to call and reads its argument afterwards. That
// works only because the proxy hands on a copy; a plain reference would dangle.
TEST(CallbackProxy, TheKeyIsACopyTheListenerMayOutlive)
{
    // A listener that drops the record the key lives in must still see the whole key.
    struct Dropper {
        std::string* owned = new std::string("building-42");
        std::string seen;
        void onKey(const std::string& key)
        {
            delete owned;
            owned = nullptr;
            seen = key;
        }
    } dropper;
    callback_proxy<Dropper> proxy(&dropper, nullptr, &Dropper::onKey);
    proxy.call(*dropper.owned);
    EXPECT_EQ(dropper.seen, "building-42");
}

} // namespace
} // namespace tessaly
