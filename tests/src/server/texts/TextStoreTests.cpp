/*
 * Drives the text store through a recording stream: a request stays open until the test delivers
 * bytes or a failure for its key, so each test decides which answers come and in what order. The
 * fixture puts the stream, a popup recorder and a new store into the session, and the static
 * lookups read whichever store the session holds at that moment. The order is to set the language
 * folder and services, start the load, answer the files and only then look texts up. Some results
 * come on a later turn, which the tests reach by advancing the clock.
 */
#include "AssetManager/RecordingResourceStream.h"
#include "foundation/NotificationCenter.h"
#include "server/fakes/RecordingPopupPresenter.h"
#include "server/modelInterface/GameModel.h"
#include "server/texts/TextStorePanelTexts.h"
#include "server/texts/UITextManager.h"
#include "server/texts/UITextManagerDelegate.h"
#include "server/vo/GameRulesVO.h"
#include "src/server/models/ModelTestSupport.h"
#include "support/ConsoleCapture.h"

#include "DemoTexts.h"
#include "server/boot/StartupDone.h"
#include "server/modelInterface/Utils.h"

#include <gtest/gtest.h>

#include <functional>

namespace tessaly::test {
namespace {

// Copies the characters one by one, so UTF-8 text and deliberately invalid bytes reach the parser
// unchanged.
std::vector<std::uint8_t> bytesOf(std::string_view text)
{
    return { text.begin(), text.end() };
}

// An empty body still gives a well-formed document that holds no texts, which is how a file
// without content is answered.
std::string document(std::string_view body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>" + std::string(body) + "</root>\n";
}

// Counts the calls instead of setting flags, so a result reported twice would show.
class RecordingItemsDelegate : public UITextManagerDelegate {
public:
    void isXmlLoaded() override { ++loaded; }
    void isXmlLoadFailed() override { ++failed; }
    int loaded = 0;
    int failed = 0;
};

// Implements only the required operation, as a delegate written before the failure call existed.
class LoadedOnlyDelegate : public UITextManagerDelegate {
public:
    void isXmlLoaded() override { ++loaded; }
    int loaded = 0;
};

class TextStoreTests : public ModelFixture {
protected:
    // The services go into the session before the store is made and started. The language folder
    // has to be "zh_cn/" because key() below builds its keys with that folder.
    TextStoreTests()
    {
        m_stream = std::make_shared<RecordingResourceStream>();
        m_serverSession->objects().modelServices = ModelServices { m_stream, nullptr, nullptr };
        m_popups = std::make_shared<RecordingPopupPresenter>();
        // Starts from a copy of the current services so that only the popup presenter is replaced.
        ServerServices services = ServerServices::current();
        services.popups = m_popups;
        m_serverSession->objects().services = services;
        ProgramSettings::setLanguageFolder("zh_cn/");
        // The rule texts are written into this object when the load finishes, and their test reads
        // them back from it.
        game()->setTheGameRules(std::make_shared<GameRulesVO>());
        m_serverSession->objects().texts = std::make_shared<UITextManager>();
    }
    // Releases the store while the fixture is still whole, because the start-up report handed to
    // it captures this fixture and its counter.
    ~TextStoreTests() override { m_serverSession->objects().texts.reset(); }

    // Asks for the store afresh on each call, so a test that puts a new one into the session works
    // with that one from then on.
    std::shared_ptr<UITextManager> store() { return UITextManager::existing(); }
    std::shared_ptr<GameModel> game() { return m_models->getModelAs<GameModel>(GameModel::kClassName); }
    static std::string key(std::string_view file) { return "xml/zh_cn/" + std::string(file); }

    // Starts the initial load and answers every file: `files` maps a file name to its body (the
    // content of "root"); the others get an empty document; `failing` fail.
    void loadAll(const std::map<std::string, std::string>& files, const std::set<std::string>& failing = {})
    {
        // Has to come first: stream answers go only to open requests. The count of 1 expected from
        // each answer below shows that exactly one request was waiting for that file.
        store()->initialize(report());
        for (const std::string& file : UITextManager::fileNames()) {
            // Failure wins when a name is in both arguments. The failed-file test relies on this:
            // it passes a body for the hog file and still lets it fail.
            if (failing.count(file)) {
                EXPECT_EQ(m_stream->fail(key(file)), 1u) << file;
                continue;
            }
            auto found = files.find(file);
            EXPECT_EQ(m_stream->deliver(key(file), bytesOf(document(found == files.end() ? "" : found->second))), 1u)
                << file;
        }
    }

    ConsoleCapture m_console;
    std::shared_ptr<RecordingResourceStream> m_stream;
    std::shared_ptr<RecordingPopupPresenter> m_popups;
    // The initial load's reports to the start-up.
    int initialLoaded = 0;
    // Each call makes a separate report, but they share one counter, so a completion reported
    // through either of two starts is counted.
    StartupDone report()
    {
        return StartupDone([this] { ++initialLoaded; });
    }
};

TEST_F(TextStoreTests, AllFifteenFilesAreAskedForAtOnceInTheLanguageFolder)
{
    store()->initialize(report());
    ASSERT_EQ(m_stream->requests().size(), 15u);
    for (std::size_t i = 0; i < 15; ++i) {
        // Requests must follow the order of fileNames(), not merely cover the same set.
        EXPECT_EQ(m_stream->requests()[i].key, key(UITextManager::fileNames()[i]));
        EXPECT_EQ(m_stream->requests()[i].classification, 1);
        EXPECT_FALSE(m_stream->requests()[i].skipVersioning);
    }
    // The store counts as initialized once the requests are out, but as populated only when they
    // have been answered.
    EXPECT_TRUE(store()->isInitialized());
    EXPECT_FALSE(store()->isPopulated());
    store()->initialize(report()); // a second start asks for nothing more
    EXPECT_EQ(m_stream->requests().size(), 15u);
}

TEST_F(TextStoreTests, LookupsAnswerTheTextOrTheirOwnKeyPath)
{
    // The files not named here are answered with an empty root, which is what makes the quest
    // lookup below find an empty category.
    loadAll({
        { "text_manager_ui.xml",
            "<SkipScenePopup><body>继续吗？</body><exit>放弃</exit></SkipScenePopup>"
            "<Outer><Inner><k>深处</k></Inner></Outer>" },
        { "text_manager_panel.xml", "<DataManager><a1>提示</a1></DataManager>" },
        { "text_manager_cross_promotions.xml", "<App><title>拼图</title></App>" },
        { "text_manager_missions.xml",
            "<mission_tea_house_morning><title>茶馆清晨</title></mission_tea_house_morning>" },
    });
    ASSERT_TRUE(store()->isPopulated());
    struct Case {
        const char* name;
        std::optional<std::string> found;
        std::string expected;
    };
    // The lookups run while this array is being built, so the load above must be complete by then.
    // Most take the key first and the group second, while the cross-promotion one takes the group
    // first. A miss answers the joined path: "2" in "DataManager" gives "DataManager.a2", with the
    // panel's own "a" before the number.
    const Case cases[] = {
        { "a hit", UITextManager::getUITextByKey("body", "SkipScenePopup"), "继续吗？" },
        { "a missing text", UITextManager::getUITextByKey("title", "SkipScenePopup"), "SkipScenePopup.title" },
        { "a missing group", UITextManager::getUITextByKey("body", "NoSuchPopup"), "NoSuchPopup.body" },
        { "a path through a text", UITextManager::getUITextByKey("body.more", "SkipScenePopup"),
            "SkipScenePopup.body.more" },
        { "a path ending on a group is no text", UITextManager::getUITextByKey("Inner", "Outer"), "Outer.Inner" },
        { "a nested group's text", UITextManager::getUITextByKey("Inner.k", "Outer"), "深处" },
        { "the panel's \".a\" key", UITextManager::getPanelTextByKey("1", "DataManager"), "提示" },
        { "a missing panel text", UITextManager::getPanelTextByKey("2", "DataManager"), "DataManager.a2" },
        { "the cross-promotion key", UITextManager::getCrossTextByKey("App", "title"), "拼图" },
        { "a path unchanged", UITextManager::getMissionTextByKey("mission_tea_house_morning.title"), "茶馆清晨" },
        { "an empty category", UITextManager::getQuestTextByKey("quest.title"), "quest.title" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.found, c.expected);
    }
    // The raw lookup answers the group itself.
    Value group = store()->getTextByKey("text_manager_ui.xml", "Outer.Inner");
    // Unlike the typed lookups, which treat a group as a miss, this one hands it over, so its kind
    // is checked before it is indexed.
    ASSERT_TRUE(group.isDictionary());
    EXPECT_EQ(group["k"], Value("深处"));
    EXPECT_EQ(TextStorePanelTexts().getPanelTextByKey("1", "DataManager"), "提示");
}

TEST_F(TextStoreTests, ALookupBeforeTheStoreExistsAnswersNone)
{
    // Takes away the store that the fixture made, which is the state before start-up has created
    // one.
    m_serverSession->objects().texts = nullptr;
    EXPECT_EQ(UITextManager::getUITextByKey("body", "SkipScenePopup"), std::nullopt);
    EXPECT_EQ(UITextManager::getPanelTextByKey("1", "DataManager"), std::nullopt);
    // This adapter returns a plain string, so where the static lookup has no answer it supplies
    // the key path itself.
    EXPECT_EQ(TextStorePanelTexts().getPanelTextByKey("1", "DataManager"), "DataManager.a1");
}

TEST_F(TextStoreTests, FilesParseIntoNestedDictionaries)
{
    // Shortens the expected values to nested lists of names and values, where a value is a text or
    // another such dictionary.
    auto texts
        = [](std::initializer_list<std::pair<std::string, Value>> entries) { return Value::dictionary(entries); };
    struct Case {
        const char* name;
        std::string xml;
        std::optional<Value> expected; // none: the file cannot be read
    };
    // Inside a top-level group, the first thing in an element settles its kind. In "<G><x>" the
    // element makes G a group, but in "<G>, line break, <x>" the white space makes G a text of "\n
    // " and x is lost. So a nested group's first element must follow its opening tag directly.
    // White space between the entries of a top-level group does no harm.
    const Case cases[] = {
        { "groups and texts", document("<A><x>1</x><y>2</y></A><B><z>3</z></B>"),
            texts({ { "A", texts({ { "x", "1" }, { "y", "2" } }) }, { "B", texts({ { "z", "3" } }) } }) },
        { "a nested group needs an element first", document("<A><G><x>1</x><y>2</y></G></A>"),
            texts({ { "A", texts({ { "G", texts({ { "x", "1" }, { "y", "2" } }) } }) } }) },
        { "a line break before the first element makes a text", document("<A><G>\n  <x>1</x></G></A>"),
            texts({ { "A", texts({ { "G", "\n  " } }) } }) },
        { "white space between texts stores nothing", document("\n<A>\n  <x>1</x>\n  <y>2</y>\n</A>\n"),
            texts({ { "A", texts({ { "x", "1" }, { "y", "2" } }) } }) },
        { "a later entry overwrites an earlier one", document("<A><x>1</x><y>2</y><x>3</x></A>"),
            texts({ { "A", texts({ { "x", "3" }, { "y", "2" } }) } }) },
        { "attributes are not read", document("<A lang=\"zh\"><x id=\"7\">1</x></A>"),
            texts({ { "A", texts({ { "x", "1" } }) } }) },
        { "an empty element stores nothing", document("<A><x/><y></y><z>3</z></A>"),
            texts({ { "A", texts({ { "z", "3" } }) } }) },
        { "character data directly in a group is skipped", document("<A><![CDATA[loose]]><x>1</x></A>"),
            texts({ { "A", texts({ { "x", "1" } }) } }) },
        { "character data as a text", document("<A><x><![CDATA[a < b]]></x></A>"),
            texts({ { "A", texts({ { "x", "a < b" } }) } }) },
        { "the newspaper without root is wrapped", "<Newspaper><title>日报</title></Newspaper>",
            texts({ { "Newspaper", texts({ { "title", "日报" } }) } }) },
        { "a document element other than root gives nothing", "<top><A><x>1</x></A></top>", texts({}) },
        { "broken XML", document("<A><x>1</A>"), std::nullopt },
        { "not UTF-8", std::string("<root><A><x>\xff\xfe</x></A></root>"), std::nullopt },
        { "an entity declaration is refused", "<!DOCTYPE root [<!ENTITY e \"x\">]><root><A><x>&e;</x></A></root>",
            std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument lets a newspaper document without a root be wrapped. It does not help
        // other document elements: "top" is parsed with the same argument and gives an empty
        // dictionary.
        auto parsed = UITextManager::parseTextFile(c.xml, "text_manager_test.xml", true);
        // Separates a file that cannot be read, which gives none, from a readable one without
        // texts, which gives an empty dictionary. It also makes sure that there is an expected
        // value to dereference below.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value());
        if (parsed) {
            EXPECT_EQ(*parsed, *c.expected) << parsed->describe();
        }
    }
    // Mission item texts are never wrapped.
    EXPECT_EQ(UITextManager::parseTextFile("<Newspaper><t>x</t></Newspaper>", "items.xml", false), Value::dictionary());
}

TEST_F(TextStoreTests, OneFailedFileShowsOnePopupAndTheLoadStillCompletesOnce)
{
    struct Case {
        const char* name;
        std::set<std::string> failing;
    };
    // The hog file is in both sets because its category is the one checked for a key path after
    // the load.
    const Case cases[] = {
        { "one of fifteen", { "text_manager_hog.xml" } },
        { "three of fifteen", { "text_manager_hog.xml", "text_manager_ui.xml", "text_manager_cross_promotions.xml" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A store starts its load only once, so each case needs a new one, with the popup record
        // and the counter set back.
        m_serverSession->objects().texts = std::make_shared<UITextManager>();
        m_popups->clear();
        initialLoaded = 0;
        loadAll({ { "text_manager_hog.xml", "<HOGTopHud><time>时间</time></HOGTopHud>" },
                    { "text_manager_misc.xml", "<Loading><text>正在加载</text></Loading>" } },
            c.failing);
        EXPECT_EQ(initialLoaded, 1);
        // The index counts answers of both kinds: fourteen loaded and one failed, or twelve and
        // three, both make 15. This is why a failure cannot hold up the start.
        EXPECT_EQ(store()->currentIndex(), 15);
        EXPECT_TRUE(store()->isPopulated());
        EXPECT_EQ(m_popups->count(RecordingPopupPresenter::Kind::LoadingFailed), 1u);
        EXPECT_EQ(UITextManager::getHogTextByKey("time", "HOGTopHud"), "HOGTopHud.time"); // the failed category
        EXPECT_EQ(UITextManager::getMiscTextByKey("text", "Loading"), "正在加载");
    }
    // An answer nobody asked for, or a second answer for a file, counts for nothing.
    store()->parseXMLnUpdate(key("text_manager_misc.xml"), nullptr, 0);
    store()->OnError("xml/zh_cn/stray.xml", nullptr, 0);
    EXPECT_EQ(initialLoaded, 1);
    EXPECT_EQ(store()->currentIndex(), 15);
    EXPECT_EQ(m_popups->count(RecordingPopupPresenter::Kind::LoadingFailed), 1u);
}

TEST_F(TextStoreTests, WithoutAStreamManagerEveryFileFailsOnTheNextTurnWithOnePopup)
{
    // Replaces the services with an empty set before the load starts, so there is no stream to
    // hold the requests.
    m_serverSession->objects().modelServices = ModelServices {};
    store()->initialize(report());
    // The caller must be able to finish its own work before the completion arrives, even when the
    // failure is known at once.
    EXPECT_EQ(initialLoaded, 0); // never inside the request
    advance(0.05);
    EXPECT_EQ(initialLoaded, 1);
    // Fifteen files fail here, but the popup is shown once for the load and not once for each
    // file.
    EXPECT_EQ(m_popups->count(RecordingPopupPresenter::Kind::LoadingFailed), 1u);
}

TEST_F(TextStoreTests, TheGameRuleTextsAreCopiedWithTheirDefaults)
{
    // Supplies three of the rule texts. The others have to come from the table's fallback or from
    // their own key path.
    loadAll({ { "text_manager_ui.xml",
        "<GameRulesTexts><emailSubject>快来玩</emailSubject><LinkTitleFacebook>iPad 版</LinkTitleFacebook>"
        "<AppstoreURL>https://store.example/app</AppstoreURL></GameRulesTexts>" } });
    const auto& rules = *game()->gameRules;
    ASSERT_EQ(UITextManager::gameRuleTexts().size(), 27u);
    // Each row pairs a key with a member of the rules object, so the loop reads that member
    // through the row's member pointer.
    for (const auto& row : UITextManager::gameRuleTexts()) {
        SCOPED_TRACE(row.key);
        const std::string path = std::string("GameRulesTexts.") + row.key;
        // Tests the pointer, not the text: a fallback that is an empty string still counts as one,
        // and only a null gives the path, such as "GameRulesTexts.emailSubject".
        std::string expected = row.fallback ? row.fallback : path;
        if (std::string_view(row.key) == "emailSubject")
            expected = "快来玩";
        else if (std::string_view(row.key) == "LinkTitleFacebook")
            expected = "iPad 版";
        else if (std::string_view(row.key) == "AppstoreURL")
            expected = "https://store.example/app";
        EXPECT_EQ(rules.*row.property, expected);
    }
    // The loop takes its expectations from the table itself and would agree with a wrong entry
    // there. These fixed strings pin a few entries down, among them likeString, whose key is
    // likeText.
    EXPECT_EQ(rules.likeString, "GameRulesTexts.likeText");
    EXPECT_EQ(rules.openfeintSecret, "");
    EXPECT_EQ(rules.genericFacebookWallpostImageURL, "newsfeeds/generic_viralpost.png");

    // A missing LinkTitleFacebook gives the built-in title.
    m_serverSession->objects().texts = std::make_shared<UITextManager>();
    // The rules hold the values of the first load at this point, so the second load has to
    // overwrite "iPad 版" and "快来玩" with the defaults and not just leave missing texts alone.
    loadAll({});
    EXPECT_EQ(game()->gameRules->linkTitleFacebook, "Tessaly on iPad");
    EXPECT_EQ(game()->gameRules->emailSubject, "GameRulesTexts.emailSubject");
}

TEST_F(TextStoreTests, DelayedTextsArriveWhenTheLoadHasFinished)
{
    std::string label = "…";
    // Registered before the load has even started, so the store must keep the callback until the
    // last file is answered.
    UITextManager::getUITextByKeyDelay([&](const std::string& text) { label = text; }, "exit", "SkipScenePopup");
    EXPECT_EQ(label, "…");
    loadAll({ { "text_manager_ui.xml", "<SkipScenePopup><exit>放弃</exit></SkipScenePopup>" },
        { "text_manager_iso.xml", "<ISOTopHudController><level>等级</level></ISOTopHudController>" } });
    EXPECT_EQ(label, "放弃");
    // The callback runs inside this call, which is why the check follows without advancing the
    // clock.
    UITextManager::getIsoTextByKeyDelay([&](const std::string& text) { label = text; }, "level", "ISOTopHudController");
    EXPECT_EQ(label, "等级"); // at once once loaded
}

TEST_F(TextStoreTests, MissionItemTextsTellTheirDelegateWhetherTheyLoaded)
{
    auto delegate = std::make_shared<RecordingItemsDelegate>();
    // The file name is made from the mission name, between "text_manager_items_" and ".xml".
    const std::string itemsKey = key("text_manager_items_mission_tea_house_morning.xml");

    store()->downloadMissionItemsText("mission_tea_house_morning", delegate);
    ASSERT_EQ(m_stream->requestCount(itemsKey), 1u);
    // Mission items are requested with classification 0, while the initial files use 1.
    EXPECT_EQ(m_stream->requests().back().classification, 0);
    EXPECT_EQ(store()->currentSceneItemFile(), "text_manager_items_mission_tea_house_morning.xml");
    m_stream->deliver(itemsKey, bytesOf(document("<cup_0><beginner>茶杯</beginner></cup_0>")));
    EXPECT_EQ(delegate->loaded, 1);
    // The mission name selects the set of item texts, and the dotted path then leads through the
    // item's group to the text.
    EXPECT_EQ(UITextManager::getSceneItemText("mission_tea_house_morning", "cup_0.beginner"), "茶杯");

    // Unreadable content still counts as handled.
    store()->downloadMissionItemsText("mission_tea_house_morning", delegate);
    // Passes the raw bytes without the document() wrapper, so the unclosed elements reach the
    // parser as they are.
    m_stream->deliver(itemsKey, bytesOf("<root><broken>"));
    EXPECT_EQ(delegate->loaded, 2);

    // A failed load tells the delegate so, and shows no popup.
    store()->downloadMissionItemsText("mission_tea_house_morning", delegate);
    m_stream->fail(itemsKey);
    EXPECT_EQ(delegate->failed, 1);
    EXPECT_EQ(delegate->loaded, 2);
    // The popup belongs to the initial load, which this test does not start. Here the delegate
    // decides what to do about a failure.
    EXPECT_TRUE(m_popups->popups().empty());

    // A delegate without the failure operation hears nothing, and nothing breaks.
    auto older = std::make_shared<LoadedOnlyDelegate>();
    store()->downloadMissionItemsText("mission_tea_house_morning", older);
    m_stream->fail(itemsKey);
    // The base class supplies the failure operation, so this delegate's only counter must stay
    // where it was.
    EXPECT_EQ(older->loaded, 0);

    // A name that could leave the language folder is never asked for.
    const std::size_t asked = m_stream->requests().size();
    store()->downloadMissionItemsText("../../secrets", delegate);
    EXPECT_EQ(m_stream->requests().size(), asked);
    EXPECT_EQ(delegate->failed, 1); // told on the next turn, never inside the request
    // The refusal is delivered on a later turn, just as the initial load reports its failures when
    // there is no stream.
    advance(0.05);
    EXPECT_EQ(delegate->failed, 2);
}

TEST_F(TextStoreTests, AStoreThatGoesAwayWithdrawsItsCallbacks)
{
    store()->initialize(report());
    store()->downloadMissionItemsText("mission_lotus_evening", std::make_shared<RecordingItemsDelegate>());
    // Answers one file so that the withdrawal count can tell open requests from closed ones:
    // fifteen files and one items request make 16, less this one leaves 15.
    m_stream->deliver(key("text_manager_ui.xml"), bytesOf(document("")));
    m_serverSession->objects().texts = nullptr; // the last reference
    EXPECT_EQ(m_stream->withdrawals().size(), 15u); // fourteen initial files and the items
    // The request is gone, so the answer finds no listener. A callback still registered here would
    // reach into a destroyed store.
    EXPECT_EQ(m_stream->deliver(key("text_manager_hog.xml"), bytesOf(document(""))), 0u);
}

// What a Chinese player reads from the demo content's texts, in either edition: dates and
// durations in the edition's form, the featured cards' buttons, an expired offer and a server
// error, never a word in Latin letters.
TEST_F(TextStoreTests, TheDemoTextsGiveEachEditionItsOwnForms)
{
    using content::Language;
    struct Case {
        Language language;
        const char* folder;
        // A function rather than a ready string, because the lookup must run after this case's own
        // store and language have been loaded.
        std::function<std::string()> shown;
        const char* expected;
    };
    // Noon UTC falls on the 15th in time zones from twelve hours behind to just under twelve hours
    // ahead, so the expected date holds across nearly all of them.
    const double noonDecember15 = 1797336000; // 2026-12-15 12:00 UTC
    const auto panel = [](const char* key, const char* name) {
        // Turns a missing answer into an empty string, which then shows up as an ordinary mismatch
        // with the expected text.
        return [key, name] { return UITextManager::getPanelTextByKey(key, name).value_or(""); };
    };
    const auto ui = [](const char* key, const char* name) {
        return [key, name] { return UITextManager::getUITextByKey(key, name).value_or(""); };
    };
    // The readable form rounds up to whole days: 2 * 86400 + 1 seconds shows three days, while 90
    // seconds shows as minutes and seconds, "01:30". The other form lists its units: 3725 is 3600
    // + 120 + 5, or 1 hour, 2 minutes, 5 seconds, and 90061 is one of each from days to seconds.
    // Zero still shows "0秒".
    const Case cases[] = {
        { Language::Simplified, "zh_cn/", [=] { return Utils::getLocalDateText(noonDecember15); }, "2026年12月15日" },
        { Language::Traditional, "zh_tw/", [=] { return Utils::getLocalDateText(noonDecember15); }, "2026年12月15日" },
        { Language::Simplified, "zh_cn/", [] { return Utils::getLocalReadableTimeFromSeconds(3 * 86400); }, "3天" },
        { Language::Simplified, "zh_cn/", [] { return Utils::getLocalReadableTimeFromSeconds(2 * 86400 + 1); }, "3天" },
        { Language::Traditional, "zh_tw/", [] { return Utils::getLocalReadableTimeFromSeconds(86400); }, "1天" },
        { Language::Simplified, "zh_cn/", [] { return Utils::getLocalReadableTimeFromSeconds(5); }, "5秒" },
        { Language::Simplified, "zh_cn/", [] { return Utils::getLocalReadableTimeFromSeconds(90); }, "01:30" },
        { Language::Simplified, "zh_cn/", [] { return Utils::getLocalTimeFormat(0); }, "0秒" },
        { Language::Simplified, "zh_cn/", [] { return Utils::getLocalTimeFormat(3725); }, "1小时2分5秒" },
        { Language::Traditional, "zh_tw/", [] { return Utils::getLocalTimeFormat(90061); }, "1天1小時1分1秒" },
        { Language::Simplified, "zh_cn/", panel("1", "FeatureTile"), "购买" },
        { Language::Traditional, "zh_tw/", panel("1", "FeatureTile"), "購買" },
        { Language::Simplified, "zh_cn/", panel("2", "FeatureTile"), "解锁" },
        { Language::Traditional, "zh_tw/", panel("2", "FeatureTile"), "解鎖" },
        { Language::Simplified, "zh_cn/", ui("offer_expired", "FeaturedAdChapter"), "优惠已结束" },
        { Language::Traditional, "zh_tw/", ui("offer_expired", "FeaturedAdChapter"), "優惠已結束" },
        { Language::Simplified, "zh_cn/", panel("402", "ServerErrors"), "金币或银币不足。" },
        { Language::Traditional, "zh_tw/", panel("402", "ServerErrors"), "金幣或銀幣不足。" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.folder << " " << c.expected);
        // Set before the new store starts, because the requests take their folder from this
        // setting.
        ProgramSettings::setLanguageFolder(c.folder);
        m_serverSession->objects().texts = std::make_shared<UITextManager>();
        store()->initialize(report());
        for (const std::string& file : UITextManager::fileNames()) {
            // Cuts the category out of the file name: "text_manager_ui.xml" has 19 characters, and
            // without the 13 in front and the 4 behind, "ui" is left.
            const std::string category = file.substr(std::string("text_manager_").size(),
                file.size() - std::string("text_manager_").size() - std::string(".xml").size());
            // Builds the key from the case's folder because key() is tied to "zh_cn/" and would
            // miss the requests of the traditional edition.
            m_stream->deliver(
                "xml/" + std::string(c.folder) + file, bytesOf(content::DemoTexts::fileXml(c.language, category)));
        }
        ASSERT_TRUE(store()->isInitialized());
        EXPECT_EQ(c.shown(), c.expected);
    }
}

} // namespace
} // namespace tessaly::test
