#pragma once

// The quest HUD manager over a real view manager on a 1024 x 768 window: the quest manager on the
// held gateway (QuestFixture), the reminder popup with its layout, a logged stand-in for the
// reward popup, the bundle pictures of the demo content, a recording picture stream, the garden's
// mode, drawer and ownership as plain values, and the sounds played.

#include "AssetManager/RLMCallbackInfo.h"
#include "QuestFixture.h"
#include "quests/CharacterConversationController.h"
#include "quests/QuestObject.h"
#include "quests/QuestRegistration.h"
#include "quests/QuestRewardPopUp.h"
#include "quests/QuestUIManager.h"
#include "quests/QuestUIViewController.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/modelInterface/Utils.h"
#include "shell/ShellSession.h"
#include "shell/ViewManager.h"
#include "support/LoggedPanel.h"
#include "ui/Image.h"
#include "ui/ResourcePaths.h"
#include "ui/Window.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly::test {

class QuestHudFixture : public QuestFixture {
protected:
    QuestHudFixture()
    {
        m_settings = ProgramSettings::snapshot();
        ProgramSettings::setIsPadDevice(true);
        ProgramSettings::setIsLowResolutionPhone(false);
        m_folders = ResourcePaths::folders();
        ResourcePaths::addFolder(TESSALY_RESOURCES_DIR);
        ResourcePaths::addFolder(TESSALY_BUNDLE_PICTURES_DIR);
        views = std::make_shared<ViewManager>();
        ViewManager::Hooks hooks;
        hooks.playSound = [this](const std::string& sound) { sounds.push_back(sound); };
        views->setHooks(hooks);
        m_shell = std::make_unique<ShellSession>(ShellSession::Parts { .viewManager = views });
        window = std::make_shared<Window>(Rect { 0, 0, 1024, 768 });
        views->setRootView(*window);
        QuestUIManager::Hooks hud;
        hud.currentMode = [this] { return mode; };
        hud.isBuildingDrawerVisible = [this] { return drawerOpen; };
        hud.gardenOwnershipState = [this] { return ownership; };
        hud.streamImage = [this](const std::string& url, std::weak_ptr<ResourceLoadImageDelegate> delegate) {
            auto info = RLMCallbackInfo::create();
            info->UrlString = url;
            info->delegate = std::move(delegate);
            pictures.push_back(info);
            return info;
        };
        makeQuestSession({ .views = views, .hudHooks = hud });
        registerPopups(links());
    }

    // The quests' popups as the game registers them, but the reward: a logged panel stands for it.
    void registerPopups(const QuestPopupLinks& with)
    {
        registerQuestPopups(*views, with);
        views->registerPopupClass(QuestRewardPopUp::kClassName,
            [this] { return std::make_shared<LoggedPanel>(popups, QuestRewardPopUp::kClassName); });
    }

    ~QuestHudFixture() override
    {
        forgetPictureRequests();
        endQuestSession();
        window.reset();
        m_shell.reset();
        views.reset();
        loop().pump();
        ResourcePaths::setFolders(m_folders);
        ProgramSettings::restore(m_settings);
    }

    static std::shared_ptr<QuestUIManager> hud() { return QuestUIManager::sharedInstance(); }
    // The reminder's links: the session's quests and icons, no host and no tutorial.
    static QuestPopupLinks links() { return { .quests = manager(), .hud = hud() }; }
    // The icons of the quest manager's quests, as its refresh sorts them.
    static void showIcons() { hud()->updateQuestUIManger(manager()->sortQuestBasedOnPrirority()); }

    // Drops the picture requests made so far. A request holds itself until its load ends, which
    // never comes here, so each is let go first.
    void forgetPictureRequests()
    {
        for (const auto& request : pictures)
            request->cleanup();
        pictures.clear();
    }

    // A quest put straight into the quest manager.
    static std::shared_ptr<QuestObject> addQuest(const std::string& qid, const std::string& priority,
        int state = QuestObject::kStateNew, bool complete = false, bool automatic = false)
    {
        auto q = std::make_shared<QuestObject>();
        q->questId = qid;
        q->questName = "quest" + qid;
        q->priority = priority;
        q->state = state;
        q->isCompleted = complete;
        q->autoComplete = automatic;
        q->startTime = 1;
        q->stid = "101";
        q->iconUrl1 = "q" + qid + "_1.png";
        q->iconUrl2 = "q" + qid + "_2.png";
        manager()->questsDictionary[qid] = q;
        return q;
    }

    // Answers the newest picture request of the url with a picture of that size.
    bool deliverPicture(const std::string& url)
    {
        for (auto it = pictures.rbegin(); it != pictures.rend(); ++it)
            if ((*it)->UrlString == url) {
                if (auto delegate = (*it)->delegate.lock()) {
                    delegate->getImage(Image::namedUncached("check1.png"));
                    return true;
                }
                return false;
            }
        return false;
    }

    View* gardenLayer() const { return views->isoLayer().get(); }
    View* tagged(View* layer, int tag) const
    {
        View* found = layer ? layer->viewWithTag(tag) : nullptr;
        return found == layer ? nullptr : found;
    }

    std::shared_ptr<ViewManager> views;
    std::shared_ptr<Window> window;
    std::vector<std::string> sounds, popups;
    std::vector<std::shared_ptr<RLMCallbackInfo>> pictures;
    int mode = QuestUIManager::kNormalMode;
    bool drawerOpen = false;
    int ownership = 60001;

private:
    ProgramSettings::Snapshot m_settings;
    std::vector<std::filesystem::path> m_folders;
    std::unique_ptr<ShellSession> m_shell;
};

} // namespace tessaly::test
