#pragma once

// The daily-bonus and featured strips over their real layouts on a fresh view manager, the
// player fixture's held gateway and a temporary home. Popups other than the generic popup only
// record how they were opened; the generic popup is the real one, recording its data.

#include "src/store/StoreFixture.h"

#include "server/modelInterface/ProgramSettings.h"
#include "services/AppRatingPrompt.h"
#include "shell/BasePanel.h"
#include "shell/ShellSession.h"
#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"
#include "store/DailyBonusRatingPrompt.h"
#include "store/DailyBonusVO.h"
#include "store/IDailyBonusPostHost.h"
#include "store/NewsPaperManager.h"
#include "store/StoreSession.h"
#include "ui/AlertView.h"
#include "ui/ResourcePaths.h"
#include "window/Application.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly::test {

// A panel that records that it was opened and with what.
class NoteTakingPanel : public BasePanel {
public:
    NoteTakingPanel(std::vector<std::pair<std::string, Value>>& log, std::string name)
        : m_log(log)
        , m_name(std::move(name))
    {
    }
    bool initWithDict(const Value& data) override
    {
        m_log.emplace_back(m_name, data);
        return true;
    }

private:
    std::vector<std::pair<std::string, Value>>& m_log;
    std::string m_name;
};

// The real generic popup, noting its data.
class NotedGenericPopUp : public GenericPopUp {
public:
    explicit NotedGenericPopUp(std::vector<std::pair<std::string, Value>>& log)
        : m_log(log)
    {
    }
    bool initWithDict(const Value& data) override
    {
        m_log.emplace_back(kClassName, data);
        return GenericPopUp::initWithDict(data);
    }

private:
    std::vector<std::pair<std::string, Value>>& m_log;
};

// What the daily bonus asked of the social side.
class NotedPostHost : public IDailyBonusPostHost {
public:
    std::string decideWhichUrl(const std::string& key) const override { return "http://content.test/" + key; }
    bool isSocialLoggedIn() override { return loggedIn; }
    std::vector<Value> findBoards() override { return { Value("wall") }; }
    void postToBoard(const Post& post) override { posts.push_back(post); }
    void showPostPreview(const Post& post, const std::string&) override { previews.push_back(post); }

    bool loggedIn = false;
    std::vector<Post> posts;
    std::vector<Post> previews;
};

class DailyBonusFixture : public StoreFixture {
protected:
    DailyBonusFixture()
    {
        m_folders = ResourcePaths::folders();
        ResourcePaths::addFolder(TESSALY_RESOURCES_DIR);
        ResourcePaths::addFolder(TESSALY_BUNDLE_PICTURES_DIR);
        ProgramSettings::setIsPadDevice(true);
        ProgramSettings::setLanguageFolder("zh_cn/");
        m_views = std::make_shared<ViewManager>();
        for (const char* name : { "SentToInventory", "LockPremiumScenePopUp", "SocialPopUp" })
            m_views->registerPopupClass(name, [this, name] { return std::make_shared<NoteTakingPanel>(opened, name); });
        m_views->registerPopupClass(
            GenericPopUp::kClassName, [this] { return std::make_shared<NotedGenericPopUp>(opened); });
        ViewManager::Hooks hooks;
        hooks.playSound = [this](const std::string& sound) { sounds.push_back(sound); };
        m_views->setHooks(hooks);
        m_shell = std::make_unique<ShellSession>(ShellSession::Parts { .viewManager = m_views });
        m_root = std::make_shared<View>(Rect { 0, 0, 1024, 768 });
        m_views->setRootView(*m_root);
        m_store = std::make_unique<StoreSession>([&] {
            StoreSession::Parts parts;
            parts.views = m_views;
            parts.dailyBonusPostHost = postHost;
            return parts;
        }());
        Application::shared().reset();
        player()->setUserId("u7");
        // The bootstrap's (empty) garden and inventory.
        player()->setMuseumDecorationsArray({});
        player()->setUserInventory({});
        game()->setTheGameRules(std::make_shared<GameRulesVO>());
    }

    ~DailyBonusFixture() override
    {
        DailyBonusRatingPrompt::shared()->reset();
        AppRatingPrompt::sharedPrompt()->setPopupShown({});
        AppRatingPrompt::sharedPrompt()->cancelWaiting();
        for (const auto& alert : AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        m_store.reset();
        m_shell.reset();
        ResourcePaths::setFolders(m_folders);
        Application::shared().reset();
    }

    // The newspaper's five days: silver 100 to 400, then the mystery gift.
    static void useFiveDays()
    {
        auto& days = NewsPaperManager::sharedInstance()->dailyBonusDict();
        for (int day = 1; day <= 5; ++day) {
            auto record = std::make_shared<DailyBonusVO>();
            record->dayId = day;
            record->rewardValue = day < 5 ? std::to_string(100 * day) : "1001";
            days[std::to_string(day)] = record;
        }
    }

    // The names of the popups opened, in order.
    std::vector<std::string> openedNames() const
    {
        std::vector<std::string> names;
        for (const auto& [name, data] : opened)
            names.push_back(name);
        return names;
    }
    const Value* lastOpened(const std::string& name) const
    {
        for (auto it = opened.rbegin(); it != opened.rend(); ++it)
            if (it->first == name)
                return &it->second;
        return nullptr;
    }
    View* popupLayerView(int tag) { return m_views->popupLayer() ? m_views->popupLayer()->viewWithTag(tag) : nullptr; }

    std::shared_ptr<ViewManager> m_views;
    std::shared_ptr<View> m_root;
    std::shared_ptr<NotedPostHost> postHost = std::make_shared<NotedPostHost>();
    std::vector<std::pair<std::string, Value>> opened;
    std::vector<std::string> sounds;

private:
    std::vector<std::filesystem::path> m_folders;
    std::unique_ptr<ShellSession> m_shell;
    // The test's session: its post host, and the newspaper manager it makes.
    std::unique_ptr<StoreSession> m_store;
};

} // namespace tessaly::test
