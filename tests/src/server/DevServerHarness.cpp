/*
 * Starts a local game server and gives it the replies and content that the gateway tests ask for,
 * then passes the tests' control requests on to it. The constructor must start the process before
 * it writes anything. Results go through two small helpers that report a failure to the running
 * test and let it continue, so a caller gets an empty value, not an exception, when a control
 * request fails.
 */
#include "src/server/DevServerHarness.h"

#include <gtest/gtest.h>

namespace tessaly::test {

namespace {

// Builds the options in one expression, because the process member takes them in the constructor's
// initializer list.
DevServerOptions optionsFor(std::string salt)
{
    DevServerOptions options;
    options.demoContent = false; // the replies below are all these tests use
    options.serverTime = DevServerHarness::kServerTime;
    options.salt = std::move(salt);
    return options;
}

// Gives the value of a result, or records a test failure and gives a default T. A zero count or an
// empty list can therefore also mean a failed request, but the test is marked as failed by then. T
// must be default constructible.
template <class T> T unwrap(Result<T> result, const char* what)
{
    EXPECT_TRUE(result.ok()) << what << ": " << result.error();
    return result.ok() ? std::move(result).value() : T {};
}

// The counterpart for calls that return no value. It uses a non-fatal expectation because the
// constructor calls it, and googletest's fatal assertions cannot be used there.
void check(const Status& status, const char* what)
{
    EXPECT_TRUE(status.ok()) << what << ": " << status.error();
}

} // namespace

DevServerHarness::DevServerHarness(std::string salt)
    : m_process(optionsFor(std::move(salt)))
{
    check(m_process.start(), "starting the local server");
    // The gateway holds its calls until it has meta data, so this reply has to exist before other
    // commands can go out. The version numbers all differ, so a mix-up between them shows.
    writeReply("service_meta.get_meta_data",
        { { "payload",
            { { "serviceMetaCollectionVo",
                { { "$class", "ServiceMetaCollectionVo" }, { "gameVersion", 12 }, { "catalogVersion", 34 },
                    { "catalogAssetsVersion", 56 }, { "cdnInAppPurchaseVersion", "7" },
                    { "cdnInAppPurchaseOsterlinVersion", "8" }, { "serviceTS", 1 }, { "serviceCT", 2 },
                    { "arrayOfServiceMetaVo", Json::array() } } } } } });
    // The replies are alike except for the command name each one carries back, which lets a test
    // tell which command was answered.
    for (const char* command : { "test.echo", "test.getEcho", "test.first", "test.second", "test.third", "test.getFail",
             "test.getRetry", "test.after", "test.later", "test.getSlow", "test.buy", "error.logClientError" })
        writeReply(
            command, { { "dataVO", { { "command", command }, { "ok", true } } }, { "questVOs", { { "xp", 1 } } } });
    writeContent("hello.txt", "hello, content");
}

void DevServerHarness::writeReply(const std::string& command, const Json& members)
{
    check(m_process.writeReply(command, members.dump()), "writing a reply fixture");
}

void DevServerHarness::writeContent(const std::string& key, const std::string& bytes)
{
    check(m_process.writeContentFile(key, bytes), "writing a content file");
}

DevServerHarness::Json DevServerHarness::fault(const std::string& kind, const std::string& command, int times)
{
    Json rule = { { "kind", kind }, { "times", times } };
    // An empty command is left out of the rule altogether, not sent as an empty string.
    if (!command.empty())
        rule["command"] = command;
    return rule;
}

void DevServerHarness::addFault(const Json& rule)
{
    // The value that comes back is dropped; unwrap is used only to report a failure.
    unwrap(m_process.addFault(rule), "adding a fault");
}
void DevServerHarness::clearFaults()
{
    check(m_process.clearFaults(), "clearing the faults");
}
std::size_t DevServerHarness::heldCount()
{
    return unwrap(m_process.heldCount(), "counting held requests");
}
void DevServerHarness::releaseAll()
{
    unwrap(m_process.releaseAll(), "releasing held requests");
}
void DevServerHarness::clearLog()
{
    check(m_process.clearLog(), "clearing the request log");
}

void DevServerHarness::setClientVersions(std::optional<std::string> versions)
{
    check(m_process.setClientVersions(std::move(versions)), "setting ClientVersions");
}

std::vector<DevServerHarness::Json> DevServerHarness::requests()
{
    // The log comes back empty when it can't be read, so a test that expects no requests relies on
    // the failure recorded here.
    return unwrap(m_process.requestLog(), "reading the request log");
}

std::vector<DevServerHarness::Json> DevServerHarness::gatewayRequests()
{
    return unwrap(m_process.requestsTo("/amf"), "reading the request log");
}

std::vector<DevServerHarness::Json> DevServerHarness::gatewayRequestsFor(const std::string& command)
{
    return unwrap(m_process.requestsFor(command), "reading the request log");
}

} // namespace tessaly::test
