/*
 * Checks how fault rules are read from JSON, which requests they match, and how a table of them is
 * used up. A rule only says whether it applies to a path, its commands and the gateway flag; the
 * table keeps the rules in order and hands out the one to apply. That split is why matching is
 * tested on single rules and the counting on the table. The tests need no server: requests are
 * given as plain values.
 */
#include "FaultRule.h"
#include "FaultTable.h"

#include <gtest/gtest.h>

namespace tessaly::devserver {
namespace {

using Json = nlohmann::json;

TEST(FaultRuleTests, ReadsEveryKindAndItsParameters)
{
    struct Case {
        const char* json;
        FaultKind kind;
        bool hold;
    };
    // "hold" and "delay" are written as kinds but read as None, because they change when an answer
    // is sent and not what it is. Hold is a flag of its own, so the last row can join it to a
    // status fault. That row also names no status, which is allowed.
    const Case cases[] = {
        { R"({"kind": "status", "status": 503})", FaultKind::Status, false },
        { R"({"kind": "truncate", "bytes": 7, "announceFullLength": false})", FaultKind::Truncate, false },
        { R"({"kind": "empty"})", FaultKind::Empty, false },
        { R"({"kind": "contentType", "contentType": "text/html"})", FaultKind::ContentType, false },
        { R"({"kind": "drop"})", FaultKind::Drop, false },
        { R"({"kind": "nonObjectRoot", "root": [1, 2]})", FaultKind::NonObjectRoot, false },
        { R"({"kind": "onStatus"})", FaultKind::OnStatus, false },
        { R"({"kind": "errorVO", "code": 906, "action": "ignore", "message": "twice"})", FaultKind::ErrorRecord,
            false },
        { R"({"kind": "endless"})", FaultKind::Endless, false },
        { R"({"kind": "hold"})", FaultKind::None, true },
        { R"({"kind": "delay", "delayMs": 20})", FaultKind::None, false },
        { R"({"kind": "status", "hold": true})", FaultKind::Status, true },
    };
    for (const Case& c : cases) {
        auto rule = FaultRule::fromJson(Json::parse(c.json));
        ASSERT_TRUE(rule.ok()) << c.json << ": " << rule.error();
        EXPECT_EQ(rule->kind, c.kind) << c.json;
        EXPECT_EQ(rule->hold, c.hold) << c.json;
        // What the rule lists is what it reads back as.
        auto again = FaultRule::fromJson(rule->toJson());
        ASSERT_TRUE(again.ok()) << again.error();
        EXPECT_EQ(again->toJson(), rule->toJson()) << c.json;
    }
    auto error = FaultRule::fromJson(Json::parse(R"({"kind": "errorVO", "code": 906, "action": "ignore"})"));
    ASSERT_TRUE(error.ok());
    EXPECT_EQ(error->errorCode, 906);
    EXPECT_EQ(error->errorAction, "ignore");
    // A message left out stays absent and does not become an empty text.
    EXPECT_FALSE(error->errorMessage.has_value());
}

TEST(FaultRuleTests, RefusesRulesThatCannotMeanAnything)
{
    // All of these are valid JSON, so it is the rule reader that has to refuse them. The misspelt
    // "stauts" shows that unknown members are errors, as otherwise a typing mistake would give a
    // rule that quietly does something else. The escapes in the content type become a real line
    // break when parsed, which would start a new header line in the response.
    const char* bad[] = {
        R"([])",
        R"({"kind": "explode"})",
        R"({"kind": "status", "status": 99})",
        R"({"kind": "status", "status": "500"})",
        R"({"times": -1})",
        R"({"path": "cdn/x"})",
        R"({"delayMs": 99999999})",
        R"({"kind": "truncate", "bytes": -4})",
        R"({"kind": "contentType", "contentType": "text/html\r\nX-Injected: 1"})",
        R"({"kind": "status", "stauts": 500})",
        R"({"hold": "yes"})",
    };
    for (const char* json : bad)
        EXPECT_FALSE(FaultRule::fromJson(Json::parse(json)).ok()) << json;
}

TEST(FaultRuleTests, MatchesByPathPrefixAndCommand)
{
    struct Case {
        const char* rule;
        const char* path;
        std::vector<std::string> commands;
        bool isAmf;
        bool matches;
    };
    // A rule with neither path nor command fits any request. A path ending in a star is a prefix;
    // without the star it has to match in full, so "/cdn/a.xml" does not cover "/cdn/a.xml.bak". A
    // rule with a command cannot match a request that carries none.
    const Case cases[] = {
        { R"({"kind": "status"})", "/cdn/a.xml", {}, false, true },
        { R"({"kind": "status", "path": "/cdn/*"})", "/cdn/xml/zh_cn/a.xml", {}, false, true },
        { R"({"kind": "status", "path": "/cdn/*"})", "/gateway", {}, false, false },
        { R"({"kind": "status", "path": "/cdn/a.xml"})", "/cdn/a.xml.bak", {}, false, false },
        { R"({"kind": "status", "command": "bootstrap.load"})", "/amf", { "bootstrap.load" }, true, true },
        { R"({"kind": "status", "command": "bootstrap.load"})", "/amf", { "user.getVO" }, true, false },
        { R"({"kind": "status", "command": "bootstrap.load"})", "/cdn/a.xml", {}, false, false },
        // Reply-record faults mean nothing outside the gateway.
        { R"({"kind": "errorVO"})", "/cdn/a.xml", {}, false, false },
        { R"({"kind": "onStatus"})", "/amf", { "user.getVO" }, true, true },
    };
    for (const Case& c : cases) {
        auto rule = FaultRule::fromJson(Json::parse(c.rule));
        ASSERT_TRUE(rule.ok()) << rule.error();
        EXPECT_EQ(rule->matches(c.path, c.commands, c.isAmf), c.matches) << c.rule << " on " << c.path;
    }
}

TEST(FaultTableTests, CountedRulesAreSpentInOrderAndUncountedOnesStay)
{
    FaultTable table;
    // Both rules fit every request made here. The earlier one wins while it has uses left, so the
    // order of adding decides.
    table.add(FaultRule::fromJson(Json::parse(R"({"kind": "status", "status": 502, "times": 2})")).value());
    table.add(FaultRule::fromJson(Json::parse(R"({"kind": "empty"})")).value());

    EXPECT_EQ(table.take("/x", {}, false)->status, 502);
    EXPECT_EQ(table.take("/x", {}, false)->status, 502);
    // The spent rule is gone; the next one applies from now on, every time.
    EXPECT_EQ(table.take("/x", {}, false)->kind, FaultKind::Empty);
    EXPECT_EQ(table.take("/x", {}, false)->kind, FaultKind::Empty);
    // Only the uncounted rule is left; taking it twice did not use it up.
    EXPECT_EQ(table.size(), 1u);
    // Clearing is the way to end a rule that has no count.
    table.clear();
    EXPECT_FALSE(table.take("/x", {}, false).has_value());
}

TEST(FaultTableTests, ARuleThatDoesNotMatchIsNotSpent)
{
    FaultTable table;
    table.add(FaultRule::fromJson(Json::parse(R"({"kind": "drop", "command": "shop.buyItems", "times": 1})")).value());
    // Two requests pass by without matching. Had either used up the single count, the matching
    // request after them would find no rule.
    EXPECT_FALSE(table.take("/amf", { "user.getVO" }, true).has_value());
    EXPECT_FALSE(table.take("/cdn/a", {}, false).has_value());
    EXPECT_TRUE(table.take("/amf", { "shop.buyItems" }, true).has_value());
    EXPECT_FALSE(table.take("/amf", { "shop.buyItems" }, true).has_value());
}

} // namespace
} // namespace tessaly::devserver
