// The character dialogues and the quest reward in the whole client against the local server: the
// story's dialogue around the tea house as its file tells it, the scene's start asked for only once
// it is read, and a wonder's reward kept in the inventory.
#include "hog/scene/HOGManager.h"
#include "quests/CharacterConversationController.h"
#include "quests/HelpView.h"
#include "quests/QuestManager.h"
#include "quests/QuestObject.h"
#include "quests/QuestRewardVO.h"
#include "server/NetController/NetController.h"
#include "server/player/UserModel.h"
#include "server/vo/MuseumDecorationVO.h"
#include "shell/ViewManager.h"
#include "support/GameSession.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace tessaly::test {
namespace {

class QuestPopupSession : public GameSessionFixture {
protected:
    void play(const std::string& lines)
    {
        ScriptOutcome outcome = session().runScript(lines);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << server().serverOutput();
    }
    Value dialogue() { return session().context().state("questpopups")["questpopups"]["dialogue"]; }
    std::size_t sent(const std::string& command)
    {
        auto log = server().requestLog();
        std::size_t count = 0;
        if (log)
            for (const auto& entry : *log)
                count += entry.value("command", std::string()) == command ? 1 : 0;
        return count;
    }
};

TEST_F(QuestPopupSession, TheTeaHousesStoryIsToldBeforeAndAfterTheScene)
{
    ASSERT_TRUE(session().runToReady());
    play("advance 2\nplay-scene 1001\nwait view id:dialogueNext within 30\nadvance 1.2\n");
    // The file's first step: the shopkeeper on the left, over the scene, two pages.
    Value shown = dialogue();
    EXPECT_EQ(shown["mode"].asString(), "scene");
    EXPECT_EQ(shown["type"].asInt(), CharacterConversationController::kSceneIntroType);
    EXPECT_EQ(shown["pages"].asInt(), 2);
    EXPECT_EQ(shown["left"]["art"].asString(), "shopkeeper.png");
    EXPECT_EQ(shown["speaker"].asString(), "茶館掌櫃");
    EXPECT_EQ(shown["left"]["x"].asDouble(), 180);
    EXPECT_TRUE(shown["backdrop"].asBool());
    EXPECT_EQ(sent("start_scene.start"), 0u) << "the start waits for the reader";
    play("dialogue next\nadvance 1.2\n");
    shown = dialogue();
    EXPECT_EQ(shown["right"]["art"].asString(), "guide.png");
    EXPECT_EQ(shown["speaker"].asString(), "嚮導小青");
    EXPECT_TRUE(shown["bubbleMirrored"].asBool());
    EXPECT_TRUE(shown["done"].asBool());
    play("dialogue done\nadvance 1.2\nscene-wait playing within 20\n");
    EXPECT_EQ(sent("start_scene.start"), 1u);

    // After the result panel the story's closing words; the garden follows when they are read.
    play("advance 1.5\ntap-listed all every 1\nadvance 3\nexpect view id:FinalScorePanel\n"
         "tap id:returnToGardenButton\nwait view id:dialoguePanel within 20\n");
    shown = dialogue();
    EXPECT_EQ(shown["type"].asInt(), CharacterConversationController::kSceneOutroType);
    EXPECT_EQ(shown["text"].asString().empty(), false);
    play("dialogue close\nscene-wait garden within 10\n");
    EXPECT_FALSE(dialogue()["open"].asBool());
}

TEST_F(QuestPopupSession, AWondersRewardIsInTheInventoryWhenThePopupShows)
{
    ASSERT_TRUE(session().runToReady());
    const std::size_t held = UserModel::shared()->getInventoryDataWithDid(Value("1301")).size();
    // The record of the finished quest names the piece the server gave (the quest is not finished
    // here: the record is given the server's piece as its completion would).
    play("advance 2\n");
    auto quest = QuestManager::sharedInstance()->questsDictionary.at("5");
    quest->rewardsDictionary.at("502")->reward_definition.set(
        "mdVO", Value::dictionary({ { "mdid", 500 }, { "did", "1301" } }));
    play("force-quest-popup reward 5\nadvance 1\nexpect view id:questReward.wonder\n"
         "expect state questpopups.reward.layout QuestRewardPopUpForWonder\n");
    const auto stored = UserModel::shared()->getInventoryDataWithDid(Value("1301"));
    ASSERT_EQ(stored.size(), held + 1);
    EXPECT_EQ(stored.back()->mdid, 500);
    play("tap id:closeButton\nadvance 1\n");
    EXPECT_TRUE(session().context().state("questpopups")["questpopups"]["reward"].isNull());
}

// Each quest's introduction is spoken by the one who gives it, as its icon shows: tapped by a
// finger, the gardener's and the clockmaker's quests open with their own portraits and names.
TEST_F(QuestPopupSession, EachQuestIsIntroducedByItsOwnGiver)
{
    ASSERT_TRUE(session().runToReady());
    play("advance 2\n");
    struct Case {
        const char* quest;
        const char* art;
        const char* name;
    };
    const Case cases[] = {
        { "1", "gardener.png", "園丁老周" },
        { "5", "clockmaker.png", "鐘錶匠" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quest);
        play(std::string("tap id:questIcon-") + c.quest + "\nwait view id:dialoguePanel within 10\n");
        const Value shown = dialogue();
        EXPECT_EQ(shown["mode"].asString(), "quest");
        EXPECT_EQ(shown["left"]["art"].asString(), c.art);
        EXPECT_EQ(shown["speaker"].asString(), c.name);
        play("dialogue close within 5\nwait view id:questReminder.close within 5\ntap id:questReminder.close\n"
             "advance 1\n");
    }
}

// A quest's dialogue in the garden stays in front of the garden's bars when the layer is reordered.
TEST_F(QuestPopupSession, AQuestDialogueStaysInFrontOfTheBars)
{
    ASSERT_TRUE(session().runToReady());
    play("advance 2\nforce-quest-popup dialogue 3 intro\nadvance 1.2\n");
    auto views = ViewManager::sharedInstance();
    auto top = views->isoLayer()->viewWithAccessibilityIdentifier("isoTopHud");
    ASSERT_NE(top, nullptr);
    views->isoLayer()->bringSubviewToFront(top);
    views->bringHUDsToFront();
    const auto& layer = views->isoLayer()->subviews();
    auto at = [&](const View* view) {
        return std::find_if(layer.begin(), layer.end(), [&](const auto& v) { return v.get() == view; }) - layer.begin();
    };
    auto dialogue = CharacterConversationController::getInstanceIfMade();
    ASSERT_NE(dialogue, nullptr);
    EXPECT_GT(at(dialogue->view().get()), at(top));
    play("dialogue close\n");
}

// The help page of the settings in the simplified edition, as a finger opens it.
class HelpPageSession : public QuestPopupSession {
protected:
    GameSessionOptions sessionOptions() const override
    {
        GameSessionOptions options;
        options.edition = "zh_cn";
        return options;
    }
    Value page() { return session().context().state("questpopups")["questpopups"]["help"]["page"]; }
    // Opens the help page as the settings menu's button does in production (a developer build's
    // button opens the developer console) and waits until its page and pictures are in.
    void openHelp()
    {
        play("advance 2\nforce-quest-popup help\nwait view id:helpView.back within 20\n"
             "wait state questpopups.help.page.loading false within 20\n");
        settle();
    }
    void settle()
    {
        for (int i = 0; i < 200; ++i) {
            const Value pictures = page()["pictures"];
            if (!page()["loading"].asBool()
                && pictures["shown"].asInt() + pictures["failed"].asInt() == pictures["asked"].asInt())
                return;
            play("advance 0.1\n");
        }
        FAIL() << "the help page never settled";
    }
    // The screen as a picture.
    cairo_surface_t* screen(const std::string& name)
    {
        const auto path = server().contentFolder().parent_path() / name;
        play("screenshot " + path.string() + "\n");
        return cairo_image_surface_create_from_png(path.c_str());
    }
    // Pixels of a rectangle of the screen that pass `test` (straight RGB of an opaque screen).
    static int count(cairo_surface_t* s, const Rect& r, const std::function<bool(int, int, int)>& test)
    {
        cairo_surface_flush(s);
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        int found = 0;
        for (int y = std::max(0, int(r.y())); y < std::min(cairo_image_surface_get_height(s), int(r.maxY())); ++y)
            for (int x = std::max(0, int(r.x())); x < std::min(cairo_image_surface_get_width(s), int(r.maxX())); ++x) {
                std::uint32_t p = 0;
                std::memcpy(&p, data + std::size_t(y) * stride + std::size_t(x) * 4, 4);
                found += test(int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)) ? 1 : 0;
            }
        return found;
    }
    static Rect frameOf(const Value& link)
    {
        const auto& f = link["frame"].items();
        return { f[0].asDouble(), f[1].asDouble(), f[2].asDouble(), f[3].asDouble() };
    }
    static bool dark(int r, int g, int b) { return r + g + b < 3 * 110; }
    // The sky of the help pictures (126, 196, 236).
    static bool sky(int r, int g, int b) { return std::abs(r - 126) + std::abs(g - 196) + std::abs(b - 236) < 24; }
};

// The index of the local server drawn with its Chinese text and its picture; a tap on a topic opens
// the topic's page in the same view, and the back button returns to the index before it closes.
TEST_F(HelpPageSession, TheHelpIndexIsDrawnAndItsLinksOpenTheirPages)
{
    ASSERT_TRUE(session().runToReady());
    openHelp();
    Value index = page();
    const std::string base = NetController::instance()->getCDNBaseURL() + "/static/helpview/";
    EXPECT_EQ(index["url"].asString(), base + "HelpIndex.html");
    EXPECT_EQ(index["title"].asString(), "游戏帮助");
    EXPECT_EQ(index["pictures"]["shown"].asInt(), 1);
    const auto& links = index["links"].items();
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0]["url"].asString(), base + "HelpScenes.html");
    const Rect link = frameOf(links[0]);
    cairo_surface_t* shot = screen("help-index.png");
    // The topic's name is ink inside its button; the banner's sky fills much of its box.
    EXPECT_GT(count(shot, link, dark), 80) << "寻宝场景 is not drawn";
    EXPECT_GT(count(shot, { 0, 70, 1024, 300 }, sky), 640 * 60);
    cairo_surface_destroy(shot);

    play("tap " + std::to_string(int(link.center().x)) + "," + std::to_string(int(link.center().y)) + "\n");
    settle();
    Value topic = page();
    EXPECT_EQ(topic["url"].asString(), base + "HelpScenes.html");
    EXPECT_EQ(topic["title"].asString(), "寻宝场景");
    EXPECT_EQ(topic["pictures"]["shown"].asInt(), 1);
    EXPECT_TRUE(topic["back"].asBool());
    shot = screen("help-topic.png");
    EXPECT_GT(count(shot, { 0, 70, 1024, 200 }, dark), 400) << "the topic's heading is not drawn";
    cairo_surface_destroy(shot);

    play("tap id:helpView.back\nwait state questpopups.help.page.loading false within 20\n");
    settle();
    EXPECT_EQ(page()["url"].asString(), base + "HelpIndex.html");
    EXPECT_FALSE(page()["back"].asBool());
    play("tap id:helpView.back\nadvance 0.5\n");
    EXPECT_EQ(ViewManager::sharedInstance()->isPopupVisible(HelpView::kClassName), nullptr);
}

// A page the server mangles and a picture it lacks: the help page stays open, shows what it can
// and still closes with its back button.
TEST_F(HelpPageSession, ABrokenHelpPageOrAMissingPictureKeepsTheViewUp)
{
    ASSERT_TRUE(server().writeContentFile("static/helpview/HelpIndex.html",
        "<html><body><h1>游戏帮助<div><p>在场景里<b>找出\xff\xfe<table><td colspan=0>"
        "<img src='no_such_picture.png' width=100 height=60><a href='HelpGarden.html'>装扮花园"));
    ASSERT_TRUE(session().runToReady());
    openHelp();
    EXPECT_EQ(page()["error"].asString(), "");
    EXPECT_TRUE(session().context().state("questpopups")["questpopups"]["help"]["error"].isNull());
    EXPECT_EQ(page()["pictures"]["failed"].asInt(), 1);
    ASSERT_EQ(page()["links"].size(), 1u);
    const Rect link = frameOf(page()["links"].items()[0]);
    play("tap " + std::to_string(int(link.center().x)) + "," + std::to_string(int(link.center().y)) + "\n");
    settle();
    EXPECT_EQ(page()["title"].asString(), "装扮花园");
    // The index fails as a whole on the way back: the view stays up, blank, and the button closes it.
    ASSERT_TRUE(server().addFault({ { "kind", "status" }, { "status", 500 }, { "path", "/cdn/static/helpview/*" } }));
    play("tap id:helpView.back\nwait state questpopups.help.page.loading false within 20\n");
    EXPECT_EQ(page()["error"].asString(), "the server answered HTTP 500");
    EXPECT_EQ(session().context().state("questpopups")["questpopups"]["help"]["error"].asString(),
        "帮助页面暂时打不开，请稍后再试。");
    ASSERT_TRUE(server().clearFaults());
    play("tap id:helpView.back\nadvance 0.5\n");
    EXPECT_EQ(ViewManager::sharedInstance()->isPopupVisible(HelpView::kClassName), nullptr);
}

} // namespace
} // namespace tessaly::test
