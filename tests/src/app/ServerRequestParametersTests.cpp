/*
 * Pins down the query string, signature and time stamp that ServerRequestParameters produces for a
 * fixed device, bundle, language folder, clock and time zone. The fixture holds all of these still
 * except the zone, which the tests that compare signatures set through a scoped object, so each
 * digest can be compared with a constant. Some tests read the finished URL from getParametersURL,
 * others the unescaped values from generateServerParameters. Time zone, language folder, bundle
 * and user defaults are process-wide state, so a test sets them before it asks for parameters.
 */
#include "app/ServerRequestParameters.h"

#include "foundation/TimeZone.h"
#include "foundation/UserDefaults.h"
#include "server/Logger/TraceLog.h"
#include "server/ProgramRegion.h"
#include "src/server/ScopedEnvironment.h"
#include "support/ManualClockFixture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <regex>
#include <string>

namespace tessaly {
namespace {

// Golden values: MD5 over the sorted "key=value" pairs and the salt, computed by hand
// (outside this code) for the device below at 2011-03-01 00:00:00 UTC.
constexpr const char* kDevice = "0123456789abcdef0123456789abcdef";
// Serves only as the text in front of the query; the tests here build URLs and send nothing to it.
constexpr const char* kGateway = "http://127.0.0.1:9/gateway";

// Switches the process to another time zone for one scope. The constructor and destructor both
// change TZ first and call TimeZone::reset() afterwards, so a zone looked up earlier does not
// outlive the change.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz)
    {
        // The old value is copied into a string because the pointer from getenv may no longer be
        // valid once setenv has replaced the variable.
        if (const char* old = std::getenv("TZ"))
            m_previous = old;
        ::setenv("TZ", tz, 1);
        TimeZone::reset();
    }
    ~ScopedTimeZone()
    {
        // An empty optional means TZ was not set at all, which differs from being set to an empty
        // text, so that case has to end with unsetenv.
        if (m_previous)
            ::setenv("TZ", m_previous->c_str(), 1);
        else
            ::unsetenv("TZ");
        TimeZone::reset();
    }

private:
    // Holds the TZ value found at construction, or nothing if the variable did not exist.
    std::optional<std::string> m_previous;
};

// Gives each test the same inputs: the manual clock, kDevice, the bundle identifier
// "com.tessaly.game" and the folder "zh_cn/". The golden digests hold only for these, so changing
// one that is signed means computing the digests again.
class ServerRequestParametersTest : public test::ManualClockFixture {
protected:
    ServerRequestParametersTest()
        : m_bundle(Value::dictionary({ { "CFBundleIdentifier", "com.tessaly.game" } }))
    {
        // Must be read before the next line overwrites it. The folder is static state of
        // ProgramRegion, and the destructor puts it back so later tests do not inherit "zh_cn/".
        m_language = ProgramRegion::languageFolder();
        ProgramRegion::setLanguageFolder("zh_cn/");
    }
    ~ServerRequestParametersTest() override { ProgramRegion::setLanguageFolder(m_language); }

    std::shared_ptr<UserDefaults> defaults() { return UserDefaults::standardUserDefaults(); }

    // Declared first, so it is set up before the scoped device and bundle and destroyed after
    // them.
    test::TempHome m_home;
    test::ScopedDevice m_device { kDevice };
    test::ScopedBundle m_bundle;
    std::string m_language;
};

// Builds the whole URL with the keys in alphabetical order and the fixture's start time,
// 1298937600, written in. Values are pasted in unescaped, so pass only ones that need no escaping;
// the default "200" for apn belongs to the fixture's bundle identifier.
std::string expectedQuery(const std::string& user, const std::string& snType, const std::string& tz,
    const std::string& nonce, const std::string& apn = "200", const std::string& locale = "zh_cn/")
{
    return std::string(kGateway) + "?apn_cert_type=" + apn + "&device_id=" + kDevice + "&locale=" + locale
        + "&mb_sig_nonce=" + nonce + "&mb_sig_time=1298937600&mb_sig_user=" + user + "&sn_type=" + snType + "&tz=" + tz;
}

// One row of the signature table: the zone and defaults to set up, the salt, then the values
// expected in the query. The defaults callback runs after "FacebookID" has been cleared, so a row
// that sets nothing gets the device identity.
struct GoldenCase {
    const char* name;
    const char* tz;
    std::function<void(UserDefaults&)> defaults;
    std::string salt;
    std::string user;
    std::string snType;
    std::string tzValue;
    std::string nonce;
};

TEST_F(ServerRequestParametersTest, QueryAndSignatureMatchHandComputedValues)
{
    const std::string salt = ServerRequestParameters::kDefaultSignatureSalt;
    // POSIX zone texts count westward, so "IST-5:30" lies 5.5 hours ahead of GMT and "<-0330>3:30"
    // 3.5 hours behind. The tz value is cut towards zero: 5.5 gives "5" and -3.5 gives "-3", not
    // "-4". The zone rows differ from the device row only in tz, and their digests differ too,
    // which shows that tz is signed.
    const std::vector<GoldenCase> cases = {
        { "device identity", "UTC0", [](UserDefaults&) {}, salt, kDevice, "iphone", "0",
            "eb6cf649011ad812cc1d84bb678a09e1" },
        { "FacebookID text", "UTC0", [](UserDefaults& d) { d.setString("100001234", "FacebookID"); }, salt, "100001234",
            "fbm", "0", "681601e3cf3d395ae0ea4b84a94a86e9" },
        // A number under "FacebookID" is sent but left out of the signature.
        { "FacebookID number", "UTC0", [](UserDefaults& d) { d.setInteger(100001234, "FacebookID"); }, salt,
            "100001234", "fbm", "0", "a47ceb6eeee49d7df2af234b2bbea003" },
        { "GMT+5:30", "IST-5:30", [](UserDefaults&) {}, salt, kDevice, "iphone", "5",
            "56ab72d7a2e46bdfa7e52669f0fafc74" },
        { "GMT-3:30", "<-0330>3:30", [](UserDefaults&) {}, salt, kDevice, "iphone", "-3",
            "dbbf1e391bee8408f9add0bd255deb2a" },
        { "salt from settings", "UTC0", [](UserDefaults&) {}, "pepper", kDevice, "iphone", "0",
            "c75f759702e4dadd01526273375b157b" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTimeZone zone(c.tz);
        // Defaults outlive a row. Without this, the number set by the third row would still be
        // there for "GMT+5:30", which would then send user 100001234 and "fbm" instead of the
        // device and "iphone".
        defaults()->removeObjectForKey("FacebookID");
        c.defaults(*defaults());
        auto options = ServerRequestParameters::Options::fromApplicationSettings(
            Value::dictionary({ { "signatureSalt", c.salt } }));
        ServerRequestParameters parameters(options);
        EXPECT_EQ(parameters.getParametersURL(kGateway), expectedQuery(c.user, c.snType, c.tzValue, c.nonce));
    }
}

TEST_F(ServerRequestParametersTest, SettingsWithoutSaltKeepTheDefaultSalt)
{
    // A missing key, a number where a text belongs and a default-made Value all have to end in the
    // default salt, not in an error or a converted number.
    for (const Value& settings : { Value::dictionary(), Value::dictionary({ { "signatureSalt", "" } }),
             Value::dictionary({ { "signatureSalt", 42 } }), Value() }) {
        EXPECT_EQ(ServerRequestParameters::Options::fromApplicationSettings(settings).signatureSalt,
            ServerRequestParameters::kDefaultSignatureSalt);
    }
}

TEST_F(ServerRequestParametersTest, PushCertificateKindFollowsTheBundleIdentifier)
{
    ScopedTimeZone zone("UTC0");
    // Replaces the fixture's bundle for this test and must come before the parameters are built.
    // Device, time and zone equal those of the "device identity" row, so the different digest
    // comes from apn_cert_type being "100" instead of "200".
    test::ScopedBundle bundle(Value::dictionary({ { "CFBundleIdentifier", "SET_SOME_VALUE" } }));
    ServerRequestParameters parameters;
    EXPECT_EQ(parameters.getParametersURL(kGateway),
        expectedQuery(kDevice, "iphone", "0", "55c98eb1cc1d9553394474dbcef9e0e6", "100"));
}

TEST_F(ServerRequestParametersTest, LocaleIsSentButNotSigned)
{
    ScopedTimeZone zone("UTC0");
    ServerRequestParameters parameters;
    // Both calls use one object and the clock stands still between them, so the language folder is
    // the only input that changes and the two signatures can be compared directly.
    Value chinese = parameters.generateServerParameters();
    ProgramRegion::setLanguageFolder("zh_tw/");
    Value traditional = parameters.generateServerParameters();
    EXPECT_EQ(chinese["locale"].asString(), "zh_cn/");
    EXPECT_EQ(traditional["locale"].asString(), "zh_tw/");
    EXPECT_EQ(chinese["mb_sig_nonce"], traditional["mb_sig_nonce"]);
    EXPECT_TRUE(std::regex_match(chinese["mb_sig_nonce"].asString(), std::regex("[0-9a-f]{32}")));
}

TEST_F(ServerRequestParametersTest, TimeStampIsCurrentAtEveryCall)
{
    ScopedTimeZone zone("UTC0");
    ServerRequestParameters parameters;
    Value first = parameters.generateServerParameters();
    // The clock moves from 1298937600 to 1298937601.75; rounding to the nearest second would give
    // ...602. The same object is asked twice, so a stamp kept from construction would fail here.
    advance(1.75);
    Value second = parameters.generateServerParameters();
    EXPECT_EQ(first["mb_sig_time"].asString(), "1298937600");
    EXPECT_EQ(second["mb_sig_time"].asString(), "1298937601"); // fraction cut off
    EXPECT_NE(first["mb_sig_nonce"], second["mb_sig_nonce"]);
}

TEST_F(ServerRequestParametersTest, DebugUdidOnlyInDeveloperBuilds)
{
    ScopedTimeZone zone("UTC0");
    defaults()->setString("debug-udid-1", "DebugUDID");
    ServerRequestParameters parameters;
    Value values = parameters.generateServerParameters();
    EXPECT_EQ(values["device_id"].asString(), kDevice);
    // The debug identity replaces only mb_sig_user, never device_id. In other builds the digest
    // equals that of the "device identity" row, so the stored default leaves no trace in the
    // signature.
    if (isDeveloperBuild()) {
        EXPECT_EQ(values["mb_sig_user"].asString(), "debug-udid-1");
        EXPECT_EQ(values["mb_sig_nonce"].asString(), "bc932e095680fe2f93b245dce572baa9");
    } else {
        EXPECT_EQ(values["mb_sig_user"].asString(), kDevice);
        EXPECT_EQ(values["mb_sig_nonce"].asString(), "eb6cf649011ad812cc1d84bb678a09e1");
    }
    // Switched off in the options, it is ignored in every build.
    ServerRequestParameters::Options options;
    // Matters in developer builds, where the default would otherwise win; elsewhere the result is
    // the device either way.
    options.honourDebugUDID = false;
    EXPECT_EQ(ServerRequestParameters(options).generateServerParameters()["mb_sig_user"].asString(), kDevice);
}

TEST_F(ServerRequestParametersTest, ValuesCannotBreakOutOfTheirParameter)
{
    ScopedTimeZone zone("UTC0");
    defaults()->setString("1&sn_type=evil#x y", "FacebookID");
    ServerRequestParameters parameters;
    std::string url = parameters.getParametersURL(kGateway);
    // The closing "&" in the searched text proves that the value ends there: "&", "=", "#" and the
    // space became %26, %3D, %23 and %20, so the embedded sn_type stays inside mb_sig_user.
    EXPECT_NE(url.find("&mb_sig_user=1%26sn_type%3Devil%23x%20y&"), std::string::npos) << url;
    EXPECT_NE(url.find("&sn_type=fbm&"), std::string::npos);
    // The signature covers the value itself, as the server sees it after unescaping.
    Value values = parameters.generateServerParameters();
    EXPECT_EQ(values["mb_sig_user"].asString(), "1&sn_type=evil#x y");
}

TEST_F(ServerRequestParametersTest, Md5StopsAtTheFirstZeroByte)
{
    using namespace std::string_literals;
    EXPECT_EQ(ServerRequestParameters::md5HexDigest(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(ServerRequestParameters::md5HexDigest("abc"s), "900150983cd24fb0d6963f7d28e17f72");
    // The s suffix keeps all seven bytes, including the zero. A plain literal turned into a string
    // would already stop at "abc", and the test would prove nothing about the digest.
    EXPECT_EQ(ServerRequestParameters::md5HexDigest("abc\0def"s), "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(ServerRequestParametersTest, TraceMasksIdentifiersAndSignature)
{
    ScopedTimeZone zone("UTC0");
    TraceLogInit(kTraceVerb, false, nullptr, 1, 1); // ring only; a no-op when already started
    ServerRequestParameters parameters;
    // Called for its trace output; the device, the signature and the salt of this very query are
    // what the loop below looks for.
    std::string url = parameters.getParametersURL(kGateway);
    for (const auto& line : TraceLogger::shared().ringLines()) {
        EXPECT_EQ(line.find(kDevice), std::string::npos) << line;
        EXPECT_EQ(line.find("eb6cf649011ad812cc1d84bb678a09e1"), std::string::npos) << line;
        EXPECT_EQ(line.find(ServerRequestParameters::kDefaultSignatureSalt), std::string::npos) << line;
    }
    // Guards the loop above, which would also pass on an empty ring: the query must have been
    // traced, with its harmless beginning readable.
    bool traced = false;
    for (const auto& line : TraceLogger::shared().ringLines())
        traced = traced || line.find("parametersURL=http://127.0.0.1:9/gateway?apn_cert_type=200") != std::string::npos;
    EXPECT_TRUE(traced);
}

} // namespace
} // namespace tessaly
