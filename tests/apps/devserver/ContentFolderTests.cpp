/*
 * Checks how layered content folders answer requests: which folder's file is taken, which paths
 * are refused, how reply fixtures are found and how settings are merged. Two content folders and
 * one folder outside them are written to disk before each test, and folder() joins the first two
 * in order of precedence. A test that needs more files or a link adds them before it takes its
 * ContentFolder. Found files are compared by their text, which differs between the folders and so
 * tells which one answered.
 */
#include "ContentFolder.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <system_error>

namespace tessaly::devserver {
namespace {

using test::TempFolder;

class ContentFolderTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The same path exists in both folders with different text, so the text read back names
        // the folder that won.
        top.write("cdn/xml/zh_cn/text_manager_ui.xml", "top");
        top.write("replies/user.getVO.json", R"({"payload": {"user": {"$class": "UserVO", "uid": "7"}}})");
        top.write("replies/broken.call.json", "{ not json");
        // This is valid JSON, so a failure here comes from its shape, a list instead of keyed
        // values, and not from its syntax.
        top.write("replies/listed.call.json", "[1, 2]");
        top.write("devserver.json", R"({"environment": {"biAppTag": "top"}})");
        bottom.write("cdn/xml/zh_cn/text_manager_ui.xml", "bottom");
        bottom.write("cdn/xml/zh_tw/text_manager_ui.xml", "bottom tw");
        bottom.write("cdn/catalog/own.xml", "own");
        bottom.write("replies/bootstrap.load.json", R"({"dataVO": {}})");
        // biAppTag clashes with the top folder's value, while biLangCode and x exist only here,
        // one nested and one at the top level.
        bottom.write("devserver.json", R"({"environment": {"biAppTag": "bottom", "biLangCode": "zh_TW"}, "x": 1})");
        outside.write("secret.txt", "secret");
    }

    // The order of the list is the precedence: top is asked before bottom.
    ContentFolder folder() const { return ContentFolder({ top.path(), bottom.path() }); }

    TempFolder top;
    TempFolder bottom;
    TempFolder outside;
};

// The two bracketed markers keep "no such file" apart from "found but not readable" in a failure
// message.
std::string contents(const std::optional<std::filesystem::path>& file)
{
    if (!file)
        return "(none)";
    auto text = readTextFile(*file);
    return text ? *text : "(unreadable)";
}

TEST_F(ContentFolderTests, TheFirstFolderThatHoldsAFileWins)
{
    const ContentFolder content = folder();
    EXPECT_EQ(contents(content.asset("xml/zh_cn/text_manager_ui.xml")), "top");
    EXPECT_EQ(contents(content.asset("xml/zh_tw/text_manager_ui.xml")), "bottom tw");
    // The catalogue's address form names the same files; a real "catalog" folder still answers.
    EXPECT_EQ(contents(content.asset("catalog/xml/zh_tw/text_manager_ui.xml")), "bottom tw");
    // Only the bottom folder has this file, and it lies in cdn/catalog itself, so simply dropping
    // the "catalog/" prefix would not find it.
    EXPECT_EQ(contents(content.asset("catalog/own.xml")), "own");
}

TEST_F(ContentFolderTests, NothingOutsideTheContentIsServed)
{
    std::error_code error;
    // The link's target really exists. The assertion below matters because a link that was never
    // made would also give no file, and the check would prove nothing.
    std::filesystem::create_directory_symlink(outside.path(), bottom / "cdn/link", error);
    ASSERT_FALSE(error) << error.message();
    const ContentFolder content = folder();
    // Several of these lead to files that exist, so a refusal can't be put down to a missing file.
    // The explicit length 34 is 29 characters of path, the null and 4 of ".png"; without it the
    // string would end at the null and name a valid asset.
    const std::string escapes[] = {
        "",
        "../devserver.json",
        "xml/../../devserver.json",
        "/etc/passwd",
        "xml//zh_cn/text_manager_ui.xml",
        "xml\\zh_cn\\text_manager_ui.xml",
        std::string("xml/zh_cn/text_manager_ui.xml\0.png", 34),
        "xml/zh_cn", // a folder
        "link/secret.txt", // through a link out of the folder
        "xml/zh_cn/missing.xml",
    };
    for (const std::string& path : escapes)
        EXPECT_FALSE(content.asset(path).has_value()) << path;
}

TEST_F(ContentFolderTests, ReplyFixturesAreKeyedValuesOrClearFailures)
{
    const ContentFolder content = folder();
    auto user = content.replyFixture("user.getVO");
    ASSERT_TRUE(user.ok()) << user.error();
    ASSERT_TRUE(user->has_value());
    // The first star opens the result, the second the optional inside it.
    EXPECT_EQ((**user)["payload"]["user"].className(), "UserVO");

    auto fromBelow = content.replyFixture("bootstrap.load");
    ASSERT_TRUE(fromBelow.ok() && fromBelow->has_value());

    // A command without a fixture is a success that holds nothing, which callers can tell apart
    // from a fixture that is there but unusable.
    auto missing = content.replyFixture("quest.getAllAvailableQuests");
    ASSERT_TRUE(missing.ok());
    EXPECT_FALSE(missing->has_value());

    EXPECT_FALSE(content.replyFixture("broken.call").ok());
    EXPECT_FALSE(content.replyFixture("listed.call").ok());
    // A command that could name another file is never looked up.
    auto sneaky = content.replyFixture("../devserver");
    // Both folders have a devserver.json beside "replies", so an empty answer shows that the name
    // was refused, not that the file was absent.
    ASSERT_TRUE(sneaky.ok());
    EXPECT_FALSE(sneaky->has_value());
}

TEST_F(ContentFolderTests, SettingsMergeMemberByMemberFirstFolderWinning)
{
    const auto settings = folder().settings();
    EXPECT_EQ(settings["environment"]["biAppTag"], "top");
    // If the top folder's "environment" replaced the lower one whole, this member would be lost.
    EXPECT_EQ(settings["environment"]["biLangCode"], "zh_TW");
    EXPECT_EQ(settings["x"], 1);
}

TEST(ContentFolderCommandTests, OnlyServiceMethodShapesAreCommands)
{
    // The single "a" shows that a dot is not required, only that no part around a dot may be
    // empty.
    for (const char* good : { "bootstrap.load", "service_meta.get_meta_data", "user.getVO", "a" })
        EXPECT_TRUE(ContentFolder::isValidCommand(good)) << good;
    for (const char* bad : { "", ".load", "user.", "user..getVO", "../x", "a/b", "a b", "user.getVO\n" })
        EXPECT_FALSE(ContentFolder::isValidCommand(bad)) << bad;
    EXPECT_FALSE(ContentFolder::isValidCommand(std::string(129, 'a')));
}

TEST_F(ContentFolderTests, AFixtureMayBeSpecialisedByOneKeyedArgument)
{
    // Each sid tells which file answered: 0 the general one, 1 and 2 the specialised ones, the
    // latter from the lower folder.
    top.write("replies/start_scene.load.json", R"({"dataVO": {"sid": 0}})");
    top.write("replies/start_scene.load.mid=1001.json", R"({"dataVO": {"sid": 1}})");
    bottom.write("replies/start_scene.load.mid=1002.json", R"({"dataVO": {"sid": 2}})");
    top.write("replies/start_scene.load.mid=broken.json", "{ not json");
    const ContentFolder content = folder();
    const auto sidFor = [&](const Value& arguments) {
        auto found = content.replyFixture("start_scene.load", arguments);
        if (!found)
            return std::string("failure");
        return *found ? std::to_string((**found)["dataVO"]["sid"].asInt()) : std::string("none");
    };
    // For mid 1002 the general fixture lies in the top folder and the special one below it, yet 2
    // is expected: the more special name goes before the higher folder. A number names a file as
    // its text does, and arguments may come wrapped in an array. A broken special file is a
    // failure and does not fall back to sid 0.
    const std::pair<Value, const char*> cases[] = {
        { Value::dictionary({ { "uid", "7" }, { "mid", "1001" } }), "1" },
        { Value::dictionary({ { "uid", "7" }, { "mid", 1002 } }), "2" },
        { Value::array({ Value::dictionary({ { "mid", "1001" } }) }), "1" },
        { Value::dictionary({ { "mid", "9999" } }), "0" },
        // Values that are not plain words never name a file.
        { Value::dictionary({ { "mid", "../1001" } }), "0" },
        { Value::dictionary({ { "mid", "1001.json" } }), "0" },
        { Value::dictionary({ { "mid", "" } }), "0" },
        { Value(), "0" },
        { Value::dictionary({ { "mid", "broken" } }), "failure" },
    };
    for (const auto& [arguments, sid] : cases)
        EXPECT_EQ(sidFor(arguments), sid) << arguments.describe();
    EXPECT_EQ(content.replyFixture("start_scene.load", Value::dictionary({ { "mid", "1001" } }))->has_value(), true);
    // The command only shares its beginning with the one that has fixtures, so neither the general
    // nor the special file may answer for it.
    auto none = content.replyFixture("start_scene.loadblitz", Value::dictionary({ { "mid", "1001" } }));
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none->has_value());
}

} // namespace
} // namespace tessaly::devserver
