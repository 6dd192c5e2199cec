/*
 * Checks how the server settings are read, first from a dictionary and then from the main bundle.
 * A missing or unusable value leaves its field at the default, and a usable one replaces it. The
 * bundle test installs a temporary main bundle through ScopedBundle, so fromBundle reads the
 * settings file given there.
 */
#include "server/ServerSettings.h"

#include "src/server/ScopedEnvironment.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

TEST(ServerSettingsTest, ReadFromTheApplicationSettingsWithDefaults)
{
    ServerSettings defaults = ServerSettings::fromApplicationSettings(Value::dictionary());
    EXPECT_EQ(defaults.remotingTimeoutSeconds, 60);
    EXPECT_EQ(defaults.remotingMaxReplyBytes, 16u << 20);
    EXPECT_EQ(defaults.hostedEnvironmentURL, ServerSettings::kDefaultHostedEnvironmentURL);

    // The byte limit comes as text and is still read as the number 1024, and the timeout keeps its
    // fraction, 12.5.
    ServerSettings chosen = ServerSettings::fromApplicationSettings(Value::dictionary(
        { { "remotingTimeoutSeconds", 12.5 }, { "remotingMaxReplyBytes", "1024" }, { "startupReadTimeoutSeconds", 3 },
            { "hostedEnvironmentURL", "http://127.0.0.1:8080/environment.plist" } }));
    EXPECT_EQ(chosen.remotingTimeoutSeconds, 12.5);
    EXPECT_EQ(chosen.remotingMaxReplyBytes, 1024u);
    EXPECT_EQ(chosen.startupReadTimeoutSeconds, 3);
    EXPECT_EQ(chosen.hostedEnvironmentURL, "http://127.0.0.1:8080/environment.plist");

    // Unusable values keep the defaults.
    ServerSettings unusable = ServerSettings::fromApplicationSettings(
        Value::dictionary({ { "remotingTimeoutSeconds", -1 }, { "remotingMaxReplyBytes", 0 },
            { "startupReadTimeoutSeconds", "soon" }, { "hostedEnvironmentURL", "file:///etc/environment.plist" } }));
    // Each value is refused for its own reason: a negative timeout, a size of zero, a text that is
    // no number and a file URL.
    EXPECT_EQ(unusable.remotingTimeoutSeconds, 60);
    EXPECT_EQ(unusable.remotingMaxReplyBytes, 16u << 20);
    EXPECT_EQ(unusable.startupReadTimeoutSeconds, 60);
    EXPECT_EQ(unusable.hostedEnvironmentURL, ServerSettings::kDefaultHostedEnvironmentURL);
}

TEST(ServerSettingsTest, SettingsFileOfTheBundle)
{
    {
        // The inner block ends this bundle before the next is installed, so the 30 seconds cannot
        // reach the second case.
        test::ScopedBundle bundle(Value::dictionary(), Value::dictionary({ { "remotingTimeoutSeconds", 30 } }));
        EXPECT_EQ(ServerSettings::fromBundle(*Bundle::mainBundle()).remotingTimeoutSeconds, 30);
    }
    test::ScopedBundle withoutFile(Value::dictionary());
    EXPECT_EQ(ServerSettings::fromBundle(*Bundle::mainBundle()).remotingTimeoutSeconds, 60);
    // Without a settings file the result is still a dictionary, so the defaults apply.
    EXPECT_TRUE(ServerSettings::readApplicationSettings(*Bundle::mainBundle()).isDictionary());
}

} // namespace
} // namespace tessaly
