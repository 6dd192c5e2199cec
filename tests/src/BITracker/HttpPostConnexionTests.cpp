/*
 * Checks the form-posting request and the partner address it is sent to. The request tests run
 * against a loopback server whose address SetUp stores in PartnerFeedSettings, and the manual
 * clock steps two separate limits: 10 seconds without an answer, and 30 seconds for the whole
 * exchange. Handlers collect answers and errors in the fixture, so each test can show that exactly
 * one outcome is reported. The address tests need no server; they check which addresses are
 * accepted, in what form they are stored, and that a refused one leaves the stored one alone.
 */
#include "BITracker/HttpPostConnexion.h"
#include "BITracker/PartnerFeedSettings.h"
#include "support/ConsoleCapture.h"
#include "support/LoopbackServer.h"
#include "support/ManualClockFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tessaly {
namespace {

using ::testing::ElementsAre;

constexpr const char* kOperation = "user/login!login";
constexpr const char* kPath = "/itslBI/user/login!login";

// A request against a scripted loopback server, whose replies can be held and trickled so the
// request timeout and the watchdog are stepped on the manual clock.
class HttpPostConnexionTest : public test::ManualClockFixture {
protected:
    // The address is shared static state, so it has to be set before a request is built and
    // cleared afterwards, or it would leak into the next test.
    void SetUp() override { ASSERT_TRUE(PartnerFeedSettings::setBaseURL(m_server.url("")).ok()); }
    void TearDown() override { PartnerFeedSettings::clear(); }

    // A request whose handlers record into answers and errors.
    std::shared_ptr<HttpPostConnexion> request()
    {
        auto connexion = HttpPostConnexion::initWithOperation(kOperation);
        // The handlers capture the fixture, so a request must not deliver anything after the test
        // has ended. Tests that want no delivery leave this call out.
        connexion->setDelegate(
            m_delegate, [this](const std::string& text) { answers.push_back(text); },
            [this](const std::string& text) { errors.push_back(text); });
        return connexion;
    }
    // Runs the loop until the request has let go of itself.
    bool waitUntilDone(const std::weak_ptr<HttpPostConnexion>& weak)
    {
        // A running request keeps itself alive, so its end shows as the weak pointer expiring. The
        // caller has to drop its own shared pointer first, or the wait runs into its limit and
        // returns false.
        return loop().runUntil([&] { return weak.expired(); }, 10);
    }

    test::LoopbackServer m_server;
    // Stands in for the delegate object; the number it holds is not read here.
    std::shared_ptr<int> m_delegate = std::make_shared<int>(0);
    std::vector<std::string> answers;
    std::vector<std::string> errors;
};

TEST_F(HttpPostConnexionTest, PostsAnEscapedFormInTheOrderGiven)
{
    // Five calls leave two fields. The empty "stat" and the absent "ybl" are dropped, and the
    // second snsId overwrites the first value but keeps its place ahead of name. In the name, the
    // space becomes %20 and '&', '=' and '+' become %26, %3D and %2B, so the text cannot break the
    // form apart.
    m_server.setReply(kPath, test::LoopbackServer::Reply::text("OK"));
    auto connexion = request();
    connexion->addParamValue(std::string("4f2a"), "snsId");
    connexion->addParamValue(std::string(""), "stat");
    connexion->addParamValue(std::nullopt, "ybl");
    connexion->addParamValue(std::string("网 x&y=1+2"), "name");
    connexion->addParamValue(std::string("4f2b"), "snsId"); // replaces in place
    EXPECT_EQ(connexion->url(), m_server.url(kPath));
    connexion->execute();
    std::weak_ptr<HttpPostConnexion> weak = connexion;
    connexion.reset();
    ASSERT_TRUE(waitUntilDone(weak));

    ASSERT_EQ(m_server.requestCount(), 1u);
    const auto sent = m_server.requests()[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, kPath);
    EXPECT_EQ(sent.body, "snsId=4f2b&name=%E7%BD%91%20x%26y%3D1%2B2");
    EXPECT_EQ(findHeader(sent.headers, "Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(findHeader(sent.headers, "Content-Length"), std::to_string(sent.body.size()));
    EXPECT_THAT(answers, ElementsAre("OK"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(HttpPostConnexionTest, EmptyValuesAreNotStored)
{
    test::ConsoleCapture console;
    auto connexion = request();
    connexion->addParamValue(std::string(), "email");
    // The field is missing altogether, not written as "email=", and the console line names the key
    // that was dropped.
    EXPECT_EQ(connexion->body(), "");
    EXPECT_TRUE(console.contains("key(email) is NULL!"));
}

TEST_F(HttpPostConnexionTest, WatchdogReportsOnceAndTheLateAnswerIsDropped)
{
    // The answer trickles in: each piece keeps the 10-second request timeout from firing, but
    // the whole takes longer than the 30-second watchdog allows.
    m_server.setReply(kPath, test::LoopbackServer::Reply::chunked({ "a", "b", "c", "d", "e" }, true));
    auto connexion = request();
    connexion->addParamValue(std::string("4f2a"), "snsId");
    connexion->execute();
    ASSERT_TRUE(loop().runUntil([&] { return connexion->data() == "a"; }, 10));
    // Each round waits 9 seconds, one less than the request timeout, and then lets one more piece
    // through. Waiting for the data to arrive before the next advance matters, because it is the
    // arrival that restarts the 10 seconds. Three rounds make 27 seconds.
    for (const char* expected : { "ab", "abc", "abcd" }) {
        advance(9);
        m_server.release();
        ASSERT_TRUE(loop().runUntil([&] { return connexion->data() == expected; }, 10));
    }
    EXPECT_TRUE(errors.empty()) << "27 s: still within the watchdog";
    // 27 + 3 reaches the 30 seconds of the watchdog, while the request timeout has counted only 3
    // since the last piece.
    advance(3);
    EXPECT_THAT(errors, ElementsAre(std::string(HttpPostConnexion::kTimeoutText)));
    EXPECT_TRUE(connexion->timedOut());

    // Lets the fifth and last piece through, so the answer is complete, but only after the timeout
    // has been reported.
    m_server.release();
    std::weak_ptr<HttpPostConnexion> weak = connexion;
    connexion.reset();
    ASSERT_TRUE(waitUntilDone(weak));
    EXPECT_TRUE(answers.empty()) << "the late answer reaches no one";
    advance(60);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(HttpPostConnexionTest, ASilentServerFailsTheRequestAfterTenSecondsOnce)
{
    m_server.setReply(kPath, test::LoopbackServer::Reply::text("late").held());
    auto connexion = request();
    connexion->execute();
    // The clock may move only once the server holds the request; otherwise the seconds could pass
    // before it has been sent.
    ASSERT_TRUE(loop().runUntil([&] { return m_server.heldCount() == 1; }, 10));
    advance(9.9);
    EXPECT_TRUE(errors.empty());
    advance(0.1);
    ASSERT_EQ(errors.size(), 1u);
    // The text differs from the watchdog's, which shows that the request timeout ended this one.
    EXPECT_NE(errors[0], HttpPostConnexion::kTimeoutText);
    advance(60); // the watchdog was stopped with the failure
    EXPECT_EQ(errors.size(), 1u);
    m_server.release();
}

TEST_F(HttpPostConnexionTest, WithoutDelegateTheWatchdogOnlyLogs)
{
    m_server.setReply(kPath, test::LoopbackServer::Reply::chunked({ "a", "b", "c", "d", "e" }, true));
    test::ConsoleCapture console;
    auto connexion = HttpPostConnexion::initWithOperation(kOperation);
    connexion->execute();
    ASSERT_TRUE(loop().runUntil([&] { return connexion->data() == "a"; }, 10));
    for (int i = 0; i < 3; ++i) {
        advance(9);
        m_server.release();
        // Taken before the loop runs again, so the wait below ends when the released piece has
        // been added. The sizes go from 1 to 4 in three rounds, again 27 seconds.
        const std::size_t size = connexion->data().size();
        ASSERT_TRUE(loop().runUntil([&] { return connexion->data().size() > size; }, 10));
    }
    advance(3);
    EXPECT_TRUE(console.contains(HttpPostConnexion::kTimeoutText));
    m_server.release(2);
}

TEST_F(HttpPostConnexionTest, WithoutAPartnerAddressTheRequestFailsAtOnce)
{
    // Undoes what SetUp stored. The request then has an empty URL, and execute reports "error"
    // before it returns, without the loop running and without reaching the server.
    PartnerFeedSettings::clear();
    auto connexion = request();
    connexion->addParamValue(std::string("4f2a"), "snsId");
    EXPECT_EQ(connexion->url(), "");
    connexion->execute();
    EXPECT_THAT(errors, ElementsAre("error"));
    advance(60);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(m_server.requestCount(), 0u);
}

struct AddressCase {
    const char* given;
    const char* stored; // nullptr: refused
};

// Printed in a few words (not as raw bytes), so test names stay the same from run to run.
void PrintTo(const AddressCase& c, std::ostream* out)
{
    *out << '"' << c.given << (c.stored ? "\" kept" : "\" refused");
}

class PartnerFeedAddress : public ::testing::TestWithParam<AddressCase> { };

TEST_P(PartnerFeedAddress, IsASchemeAndAHostOnly)
{
    // The result holds either the normalized address or an error, so a refused row only has to be
    // false.
    auto normalized = PartnerFeedSettings::normalizedBaseURL(GetParam().given);
    if (GetParam().stored) {
        ASSERT_TRUE(normalized) << normalized.error();
        EXPECT_EQ(*normalized, GetParam().stored);
    } else {
        EXPECT_FALSE(normalized);
    }
}

// Accepted addresses lose a trailing slash and have scheme and host lowercased, while a port is
// kept. Refused are another scheme, a missing scheme or host, a path, a user name, a query, a
// blank, an empty port, and 99999, which is above the highest port, 65535.
INSTANTIATE_TEST_SUITE_P(PartnerFeedSettings, PartnerFeedAddress,
    ::testing::Values(AddressCase { "http://10.0.0.5", "http://10.0.0.5" },
        AddressCase { "http://10.0.0.5:8080/", "http://10.0.0.5:8080" },
        AddressCase { "HTTPS://Partner.Example", "https://partner.example" }, AddressCase { "ftp://10.0.0.5", nullptr },
        AddressCase { "10.0.0.5", nullptr }, AddressCase { "http://10.0.0.5/itslBI", nullptr },
        AddressCase { "http://user@10.0.0.5", nullptr }, AddressCase { "http://10.0.0.5:99999", nullptr },
        AddressCase { "http://10.0.0.5?x=1", nullptr }, AddressCase { "http:// 10.0.0.5", nullptr },
        AddressCase { "http://", nullptr }, AddressCase { "http://10.0.0.5:", nullptr }));

TEST(PartnerFeedSettings, ComesFromTheApplicationSettings)
{
    Value settings = Value::dictionary({ { "partnerFeedURL", "http://10.1.2.3:81" } });
    ASSERT_TRUE(PartnerFeedSettings::applyApplicationSettings(settings).ok());
    EXPECT_EQ(PartnerFeedSettings::baseURL(), "http://10.1.2.3:81");
    EXPECT_FALSE(PartnerFeedSettings::setBaseURL("http://10.1.2.3/path").ok());
    EXPECT_EQ(PartnerFeedSettings::baseURL(), "http://10.1.2.3:81") << "a refused address changes nothing";
    // Settings without the key are fine, but a key holding a number instead of text is an error.
    EXPECT_TRUE(PartnerFeedSettings::applyApplicationSettings(Value::dictionary()).ok());
    EXPECT_FALSE(PartnerFeedSettings::applyApplicationSettings(Value::dictionary({ { "partnerFeedURL", 5 } })).ok());
    PartnerFeedSettings::clear();
    EXPECT_EQ(PartnerFeedSettings::baseURL(), "");
}

} // namespace
} // namespace tessaly
