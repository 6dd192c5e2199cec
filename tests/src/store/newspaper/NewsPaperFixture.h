/*
 * Lets a test play the server for the newspaper and see what comes of it. The constructor swaps
 * the load for a held action and builds the store session; a test then usually calls
 * loadNewsTexts, loadWith and openPopup in that order, since the popup needs both texts and data.
 * What happens is collected in plain lists and counters that keep growing until a test clears
 * them. The static helpers build the records from which replies are put together.
 */
#pragma once

// The newspaper over the scene selection's world: a fresh manager, its load held so the test
// answers it, the texts of the newspaper from memory, the popup on the fixture's view manager with
// the panels it opens recorded, and the neighbouring subsystems recorded by a host.

#include "AssetManager/RecordingResourceStream.h"
#include "SceneSelectFixture.h"
#include "server/modelInterface/ModelServices.h"
#include "server/texts/UITextManager.h"
#include "server/vo/DecorationVO.h"
#include "services/AppRatingPrompt.h"
#include "shell/SharedNames.h"
#include "store/DailyBonusRatingPrompt.h"
#include "store/DailyBonusVO.h"
#include "store/FeaturedItemVO.h"
#include "store/GetNewsPaperDataAction.h"
#include "store/INewsPaperHost.h"
#include "store/NewsPaperController.h"
#include "store/NewsPaperManager.h"
#include "store/StoreRegistration.h"
#include "store/StoreSession.h"
#include "store/StoreStartup.h"
#include "support/HeldAction.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessaly::test {

// Keeps both kinds of call in one list, so their order can be checked too. A chapter call carries
// its id after a space: story 104 is noted as "select 104".
class RecordingNewsPaperHost : public INewsPaperHost {
public:
    void launchFirstTimeSocial() override { calls.push_back("firstTimeSocial"); }
    void startSelectPanel(const std::string& storyId) override { calls.push_back("select " + storyId); }
    std::vector<std::string> calls;
};

class NewsPaperFixture : public SceneSelectFixture {
protected:
    explicit NewsPaperFixture(bool pad = true)
        : SceneSelectFixture(pad)
    {
        // Takes the place of the real load under the same class name, so what the manager starts
        // stays pending until a test calls success or fail on it.
        m_actions->registerAction(GetNewsPaperDataAction::kClassName,
            [] { return std::make_shared<HeldAction>(GetNewsPaperDataAction::kClassName); });
        registerStorePopups(*m_views);
        // Recorded panels note what they were opened with, which the popup tests read from
        // RecordedPanel::opened().
        for (const char* name : { "MonetizationView", "LockPremiumScenePopUp" })
            m_views->registerPopupClass(name, [] { return std::make_shared<RecordedPanel>(); });
        // The hooks are copied, changed in one place and set again, so those installed by the base
        // fixture stay in force. The new hook notes the address and leaves the image view without
        // a picture.
        ViewManager::Hooks hooks = m_views->hooks();
        hooks.streamToImageView
            = [this](const std::string& url, std::shared_ptr<ImageView>) { streamed.push_back(url); };
        m_views->setHooks(hooks);
        // The parts are filled in by a lambda that is called on the spot. The host is ready by
        // then, because members with initialisers are built before the constructor's body runs.
        m_store = std::make_unique<StoreSession>([&] {
            StoreSession::Parts parts;
            parts.views = m_views;
            parts.newsPaperHost = host;
            return parts;
        }());
        // Of the services only the stream is given; loadNewsTexts delivers its files through it.
        m_serverSession->objects().modelServices = ModelServices { m_stream, nullptr, nullptr };
        // The text store answering now stays this test's, and whatever replaces it goes with the test.
        m_serverSession->objects().texts = UITextManager::existing();
        // Noon, so the date reads the same in any zone.
        clock().setWallTime(1298980800.0);
        // The observer shares the list instead of pointing at the fixture, so a note that arrives
        // late still has somewhere to go.
        posted = std::make_shared<std::vector<std::string>>();
        m_observer = NotificationCenter::defaultCenter().observe(
            "", nullptr, [list = posted](const Notification& note) { list->push_back(note.name); });
    }
    // Takes things down in order of dependence: the shared prompts, the observer, the popup, the
    // store session, and last the texts and services. The base fixture's view manager is still
    // alive here, since base destructors run afterwards.
    ~NewsPaperFixture() override
    {
        // The prompts are shared and outlive the test. A question still waiting, or a popup check
        // that captured this fixture, would otherwise reach into the next one.
        DailyBonusRatingPrompt::shared()->reset();
        AppRatingPrompt::sharedPrompt()->setPopupShown({});
        AppRatingPrompt::sharedPrompt()->cancelWaiting();
        m_observer.reset();
        // Closed while the store session still exists, so that the closing newspaper can sign off
        // from its manager.
        m_views->closePopup(NewsPaperController::kClassName);
        m_store.reset();
        m_serverSession->objects().texts.reset();
        m_serverSession->objects().modelServices.reset();
    }

    // Asked for anew at each call, because a test may release the manager and must then get its
    // successor.
    std::shared_ptr<NewsPaperManager> newsManager() { return NewsPaperManager::sharedInstance(); }

    // The newspaper's texts: the three news actions and the first news picture.
    void loadNewsTexts(const std::array<std::string, 3>& actions, const std::string& picture = "news_gold")
    {
        // The first news alone gets a picture. The strings are pasted in as they are, so an action
        // may hold "###" but no XML markup characters.
        std::string news = "<Newspaper><featured_news><news_1><image_url>" + picture + "</image_url><action>"
            + actions[0] + "</action></news_1><news_2><action>" + actions[1] + "</action></news_2><news_3><action>"
            + actions[2] + "</action></news_3></featured_news></Newspaper>";
        const std::string panel = "<NewsPaper><a1>头条</a1><a2>精选商品</a2></NewsPaper>";
        const std::string ui = "<NewspaperPopup><daily_bonus_title>每日奖励</daily_bonus_title></NewspaperPopup>"
                               "<TimeTexts><date>%year%年%month%月%day%日</date></TimeTexts>";
        // A new text store for each call, so a test can open the newspaper several times with
        // different actions. It is installed before existing() is asked, which then returns this
        // one.
        m_serverSession->objects().texts = std::make_shared<UITextManager>();
        auto store = UITextManager::existing();
        store->initialize();
        // Files without texts of their own are delivered too, with an empty root element, so that
        // none is left unanswered.
        for (const std::string& file : UITextManager::fileNames()) {
            std::string inner;
            if (file == "text_manager_newspaper.xml")
                inner = news;
            else if (file == "text_manager_panel.xml")
                inner = panel;
            else if (file == "text_manager_ui.xml")
                inner = ui;
            const std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>" + inner + "</root>\n";
            // The key is built from the current language folder by the text manager's own
            // function, so it matches what the manager looks for.
            m_stream->deliver(UITextManager::resourceKey(ProgramSettings::languageFolder(), file),
                std::vector<std::uint8_t>(body.begin(), body.end()));
        }
    }

    // The start-up load, answered with the reply.
    void loadWith(const Value& reply)
    {
        newsManager()->loadNewsPaperData(report());
        auto load = held(GetNewsPaperDataAction::kClassName);
        // In a helper this leaves only the helper; the calling test runs on, so a missing load is
        // reported here first and the checks after it fail as well.
        ASSERT_TRUE(load);
        load->success(reply);
    }
    // A nullish argument leaves its key out of the reply instead of storing a null under it, so
    // replyOf(Value(), Value()) is a successful load without records.
    static Value replyOf(const Value& dailyBonus, const Value& featuredItems)
    {
        Value data = Value::dictionary({});
        if (!dailyBonus.isNullish())
            data.set("daily_bonus", dailyBonus);
        if (!featuredItems.isNullish())
            data.set("featured_items", featuredItems);
        return Value::dictionary({ { "dataVO", data } });
    }
    // Wraps a finished record, unlike the dictionaries of the decoding test. The amount becomes
    // text: day(3, 300) holds dayId 3 and rewardValue "300".
    static Value day(int dayId, int silver)
    {
        auto record = std::make_shared<DailyBonusVO>();
        record->dayId = dayId;
        record->rewardType = "silver";
        record->rewardValue = std::to_string(silver);
        return Value::object(DailyBonusVO::kClassName, {}, record);
    }
    // In these tests type "1" goes with scenes and "2" with decorations; the definition has to fit
    // the type.
    static Value featured(const std::string& type, const std::string& id, int priority, const Value& definition)
    {
        auto item = std::make_shared<FeaturedItemVO>();
        item->itemType = type;
        item->itemID = id;
        item->priority = priority;
        item->itemDefinition = definition;
        return Value::object(FeaturedItemVO::kClassName, {}, item);
    }
    // A decoration for gold only, open from level 1, unless changed.
    static std::shared_ptr<DecorationVO> decoration(const std::string& did, const std::string& gold = "5")
    {
        // The defaults pass the newspaper's filter, so a test can change one field and see what
        // that field alone does.
        auto made = std::make_shared<DecorationVO>();
        made->did = did;
        made->name = "deco_" + did;
        made->kind = "1";
        made->real_cash_cost = gold;
        made->ingame_cash_cost = "0";
        made->unlock_cost = "0";
        made->unlock_level = "1";
        return made;
    }
    static Value decorationValue(const std::shared_ptr<DecorationVO>& made)
    {
        return Value::object("DecorationVO", {}, made);
    }
    // A premium scene: no reputation, gold to unlock.
    static Value premiumScene(
        const std::string& mid, const std::string& name, int reputation = 0, const std::string& unlockCost = "8")
    {
        // Several scenes may share a name under different mids, which the removal and chapter
        // tests rely on.
        auto made = makeMission(mid, name, "scene_" + mid);
        made->reputation = reputation;
        made->unlock_cost = unlockCost;
        return Value::object("MissionVO", {}, made);
    }
    // Opens the newspaper by notification and then asks the view manager for it. The result is
    // null when none is open; one that was open already would be returned too, so a test of
    // replacement has to compare the pointers.
    std::shared_ptr<NewsPaperController> openPopup()
    {
        NotificationCenter::defaultCenter().post(names::kLaunchNewspaper);
        return std::dynamic_pointer_cast<NewsPaperController>(m_views->getPopupIfOpen(NewsPaperController::kClassName));
    }
    // Counts exact matches in the list that has been filling since the constructor, including what
    // was posted before the step under test.
    int count(const std::string& name) const
    {
        int found = 0;
        for (const auto& note : *posted)
            found += note == name ? 1 : 0;
        return found;
    }

    std::shared_ptr<RecordingNewsPaperHost> host = std::make_shared<RecordingNewsPaperHost>();
    std::shared_ptr<RecordingResourceStream> m_stream = std::make_shared<RecordingResourceStream>();
    std::vector<std::string> streamed;
    std::shared_ptr<std::vector<std::string>> posted;
    // The start-up load's reports; `onReport` runs in each.
    int startupReports = 0;
    std::function<void()> onReport;
    // The counter goes up before onReport runs, so the callback sees its own report counted. An
    // unset onReport is passed over, because calling an empty std::function throws.
    StartupDone report()
    {
        return StartupDone([this] {
            ++startupReports;
            if (onReport)
                onReport();
        });
    }

    // Lets a test release the newspaper manager midway while the fixture keeps the session.
    StoreSession& storeSession() { return *m_store; }

private:
    // The test's session: its newspaper host, and the newspaper manager it makes.
    std::unique_ptr<StoreSession> m_store;
    // Observing lasts as long as this token is held; the destructor gives it up before the popup
    // closes.
    ObserverToken m_observer;
};

} // namespace tessaly::test
