/*
 * Sends partner reports through VezBIHelper to a local server and compares the forms that arrive,
 * then checks how the country is taken from a locale. The fixture points PartnerFeedSettings at
 * the server before a test and clears it afterwards. Reports travel asynchronously, so a test runs
 * the loop through waitForPartner() before it reads partnerFeed(), which picks the forms out of
 * the server's request log. The form cases share one parameterized test, with the call and its
 * expected fields held as data. The locale cases need a test device but no server.
 */
#include "AnalyticsTestSupport.h"
#include "BITracker/PartnerFeedSettings.h"
#include "BITracker/VezBIHelper.h"
#include "foundation/StringUtils.h"
#include "foundation/TimeZone.h"
#include "support/ConsoleCapture.h"
#include "support/DevServerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace tessaly {
namespace {

using Json = test::DevServerProcess::Json;

// Keeps the answers in order of arrival, so a test can check both their text and their number.
class RecordingReceiver : public VezBIReceiver {
public:
    void receivedData(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// The reporter against the local server's partner feed, which records each form it receives.
class PartnerFeedTest : public test::DevServerFixture {
protected:
    test::DevServerOptions serverOptions() const override
    {
        test::DevServerOptions options;
        options.demoContent = false;
        return options;
    }
    void SetUp() override
    {
        DevServerFixture::SetUp();
        // A fatal assertion in the base SetUp() ends only that function, so the failure has to be
        // checked here before server() is used.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(PartnerFeedSettings::setBaseURL(server().baseUrl()).ok());
    }
    void TearDown() override
    {
        // The settings are static and outlast the fixture; without this, the next test would start
        // with the address of a server that is gone.
        PartnerFeedSettings::clear();
        DevServerFixture::TearDown();
    }

    // Fetches the log again on each call and keeps the entries marked "partner". If the log can't
    // be read the list is empty, which to waitForPartner() just means not yet.
    std::vector<Json> partnerFeed()
    {
        auto log = server().requestLog();
        std::vector<Json> forms;
        if (log)
            for (const Json& entry : *log)
                if (entry.value("feed", "") == "partner")
                    forms.push_back(entry);
        return forms;
    }
    bool waitForPartner(std::size_t count)
    {
        // Met by count or more forms, so a test that needs an exact number must compare the size
        // itself.
        return loop().runUntil([&] { return partnerFeed().size() >= count; }, 10);
    }
    std::string snsId() { return m_device.device().uniqueIdentifier(); }

    test::ScopedTestDevice m_device;
};

struct ReportCase {
    const char* name;
    std::function<void(VezBIHelper&)> report;
    const char* operation;
    // The expected form; "$id" stands for the installation identifier, "$time" for the local time.
    std::vector<std::pair<std::string, std::string>> form;
};

// Printed in a few words (not as raw bytes), so test names stay the same from run to run.
void PrintTo(const ReportCase& c, std::ostream* out)
{
    *out << c.name;
}

class PartnerReports : public PartnerFeedTest, public ::testing::WithParamInterface<ReportCase> { };

TEST_P(PartnerReports, PostTheirFormToTheirOperation)
{
    auto helper = VezBIHelper::create();
    ASSERT_NE(helper, nullptr);
    GetParam().report(*helper);
    helper.reset(); // the request keeps what it needs
    // Has to be a fatal assertion: front() on an empty list is undefined.
    ASSERT_TRUE(waitForPartner(1));

    const Json entry = partnerFeed().front();
    EXPECT_EQ(entry["method"], "POST");
    EXPECT_EQ(entry["operation"], GetParam().operation);
    EXPECT_EQ(entry["headers"].value("Content-Type", ""), "application/x-www-form-urlencoded");
    Json expected = Json::object();
    // The pair is copied, so filling in the placeholders leaves the shared test parameter
    // untouched. "$id gold_pack_1" becomes the identifier, a space and the pack name.
    for (auto [name, value] : GetParam().form) {
        value = replaceAll(value, "$id", snsId());
        value = replaceAll(value, "$time", TimeZone::localTimeText(loop().now()));
        expected[name] = value;
    }
    // Whole objects are compared, so an extra field fails the test just like a missing one. That
    // is how the cases with absent values prove that no field was sent for them.
    EXPECT_EQ(entry["form"], expected);
}

// An empty stat or opinion text is left out of the form just like an absent value. The version
// text carries "+", "&" and "=" to show that they survive form encoding and don't split the field.
// The last argument names the tests after the case, so names must be unique and use only
// characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(VezBIHelper, PartnerReports,
    ::testing::Values(ReportCase { "Install", [](VezBIHelper& h) { h.install_user(); }, "user/install!checkInstall",
                          { { "uniqueIdentifier", "$id" }, { "systemName", "TestOS" }, { "systemVersion", "5.1" },
                              { "model", "iPad" }, { "name", "Test Pad" }, { "locale_", "CN" } } },
        ReportCase { "Login", [](VezBIHelper& h) { h.login(); }, "user/login!login", { { "snsId", "$id" } } },
        ReportCase { "ConsumeWithoutType", [](VezBIHelper& h) { h.userConsume(std::nullopt, "25", "1", "12", "0"); },
            "bi/consume_order!consume",
            { { "snsId", "$id" }, { "ybl", "25" }, { "prodctNum", "1" }, { "level", "12" }, { "saleType", "0" } } },
        ReportCase { "PurchaseWithOptionalFieldsAbsent",
            [](VezBIHelper& h) {
                // The four absent values leave no fields behind: ybl, money and level, present in
                // the next case, are missing here.
                h.userOrder(std::nullopt, std::nullopt, std::nullopt, "1", std::nullopt, "1", "gold_pack_1", "T-77");
            },
            "bi/consume_order!order",
            { { "snsId", "$id" }, { "type", "1" }, { "state", "1" }, { "olderOrderNumber", "$id gold_pack_1" },
                { "newOrderNumber", "T-77" } } },
        ReportCase { "PurchaseWithEmptyStat",
            [](VezBIHelper& h) { h.userOrder("", "120", "6", "1", "14", "1", "gold_pack_2", "T-78"); },
            "bi/consume_order!order",
            { { "snsId", "$id" }, { "ybl", "120" }, { "money", "6" }, { "level", "14" }, { "type", "1" },
                { "state", "1" }, { "olderOrderNumber", "$id gold_pack_2" }, { "newOrderNumber", "T-78" } } },
        ReportCase { "TutorialStep", [](VezBIHelper& h) { h.tutorialStep(4); }, "user/login!recordStat",
            { { "snsId", "$id" }, { "stat", "4" } } },
        ReportCase { "UserLevel", [](VezBIHelper& h) { h.updateUserLevel(15); }, "user/user!updateUserLevel",
            { { "snsId", "$id" }, { "tcTime", "$time" }, { "level", "15" } } },
        ReportCase { "LoginCount", [](VezBIHelper& h) { h.updateUserLoginCount(); }, "user/user!updateUserLoginCount",
            { { "snsId", "$id" } } },
        ReportCase { "PushToken", [](VezBIHelper& h) { h.push_token("a1b2"); }, "user/user!pushToken",
            { { "snsId", "$id" }, { "token", "a1b2" } } },
        ReportCase { "Energy", [](VezBIHelper& h) { h.updateEnergy(9, 30); }, "notice/energy!updateEnergy",
            { { "snsId", "$id" }, { "energy", "9" }, { "energyMax", "30" } } },
        ReportCase { "DailyReward", [](VezBIHelper& h) { h.updateDailyReward(3); }, "user/user!updateDailyReward",
            { { "snsId", "$id" }, { "count", "3" } } },
        ReportCase { "GameVersionWithUtf8AndSeparators", [](VezBIHelper& h) { h.updateGameVersion("版本 1.0+b&x=2"); },
            "user/user!updateGameVersion", { { "snsId", "$id" }, { "gameVersion", "版本 1.0+b&x=2" } } },
        ReportCase { "OpinionWithoutText",
            [](VezBIHelper& h) { h.collectionOpinion(5, 4, 3, "", "player@example.cn"); },
            "opinion/opinion!collectionOpinion",
            { { "snsId", "$id" }, { "frame", "5" }, { "opera", "4" }, { "play", "3" },
                { "email", "player@example.cn" } } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PartnerFeedTest, WithoutNetworkNoReporterIsMadeAndNothingIsLogged)
{
    test::ConsoleCapture console;
    // The network state is checked in create(), which returns null when there is none, so callers
    // must test the pointer before reporting.
    m_device.reachability().setKind(NetworkKind::None);
    auto helper = VezBIHelper::create();
    EXPECT_EQ(helper, nullptr);
    EXPECT_TRUE(console.lines().empty());

    m_device.reachability().setKind(NetworkKind::Wwan);
    auto online = VezBIHelper::create();
    ASSERT_NE(online, nullptr);
    online->login();
    ASSERT_TRUE(waitForPartner(1));
    EXPECT_EQ(partnerFeed().size(), 1u) << "only the report made online";
}

TEST_F(PartnerFeedTest, TheAnswerReachesTheReceiverAndNothingIdentifyingIsLogged)
{
    test::ConsoleCapture console;
    auto receiver = std::make_shared<RecordingReceiver>();
    auto helper = VezBIHelper::create();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->snsId(), snsId()) << "the installation's identifier";
    // Applies to the next report only: install_user() takes the receiver with it, and
    // tutorialStep() goes out without one.
    helper->setNetWorkPool(receiver);
    helper->install_user();
    helper->tutorialStep(2); // no delegate: its answer reaches no one
    helper.reset();

    ASSERT_TRUE(loop().runUntil([&] { return !receiver->texts.empty(); }, 10));
    // The receiver's answer belongs to the first report alone, so the second is awaited separately
    // before the log lines are examined.
    ASSERT_TRUE(waitForPartner(2));
    EXPECT_EQ(receiver->texts, (std::vector<std::string> { "OK" }));

    // The address of a report may be logged, but neither the installation identifier nor a line
    // containing "BODY" may appear.
    for (const auto& line : console.lines()) {
        EXPECT_THAT(line.text, ::testing::Not(::testing::HasSubstr(snsId())));
        EXPECT_THAT(line.text, ::testing::Not(::testing::HasSubstr("BODY")));
    }
    EXPECT_TRUE(console.contains("POST execute URL -> " + server().baseUrl() + "/itslBI/user/install!checkInstall"));
}

// The country is accepted for a language, one underscore and a known country in capitals: "zh_TW"
// gives "TW". Other shapes give "N_O": no country ("no", "en_"), an unknown one ("en_XX"), small
// letters ("en_us") or a script in between ("zh_Hans_CN").
struct LocaleCase {
    const char* identifier;
    const char* country;
};

// Printed in a few words (not as raw bytes), so test names stay the same from run to run.
void PrintTo(const LocaleCase& c, std::ostream* out)
{
    *out << '"' << c.identifier << '"';
}

class PartnerLocale : public ::testing::TestWithParam<LocaleCase> { };

TEST_P(PartnerLocale, IsTheCountryPartOfTheLocale)
{
    // Must exist before getLocale() is called, since that static method takes no argument and
    // depends on the device's locale.
    test::ScopedTestDevice device(GetParam().identifier);
    EXPECT_EQ(VezBIHelper::getLocale(), GetParam().country);
}

INSTANTIATE_TEST_SUITE_P(VezBIHelper, PartnerLocale,
    ::testing::Values(LocaleCase { "zh_CN", "CN" }, LocaleCase { "zh_TW", "TW" }, LocaleCase { "en_US", "US" },
        LocaleCase { "no", "N_O" }, LocaleCase { "", "N_O" }, LocaleCase { "en_XX", "N_O" },
        LocaleCase { "zh_Hans_CN", "N_O" }, LocaleCase { "en_us", "N_O" }, LocaleCase { "en_", "N_O" }));

} // namespace
} // namespace tessaly
