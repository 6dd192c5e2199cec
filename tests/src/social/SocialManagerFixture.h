/*
 * Surrounds the social manager with recorders, so a test can drive it without a server. An action
 * the manager starts by name is built by a recording factory, and executing it only appends it to
 * a list; the test then answers it by its position there, which sends the reply back through the
 * action. Popups and posted notifications are logged by name in the same way. The constructor sets
 * up the action manager, shell and social session in that order, and the destructor takes them
 * down before the base fixture ends the server session.
 */
#pragma once

#include "SocialFixture.h"
#include "server/actionInterface/Action.h"
#include "server/actionInterface/ActionManager.h"
#include "server/player/UserModel.h"
#include "shell/ShellSession.h"
#include "shell/ViewManager.h"
#include "social/FriendModel.h"
#include "social/ISocialManagerHost.h"
#include "social/SocialManager.h"
#include "social/SocialSession.h"
#include "support/LoggedPanel.h"
#include "support/TempHome.h"
#include "ui/View.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tessaly::test {

// One action the manager started: its id, class and parameters; the test ends it.
struct StartedAction {
    int id;
    std::string name;
    Value parameters;
    std::shared_ptr<Action> action;
};

// Records every start by class name; the action waits until the test completes or fails it.
class RecordedAction : public Action {
public:
    // The log is held by reference, so the vector must outlive the action.
    RecordedAction(std::vector<StartedAction>& log, std::string name)
        : m_log(log)
        , m_name(std::move(name))
    {
    }
    // Id and parameters are read at this moment, so they must be set before the start.
    // shared_from_this needs an action owned by a shared_ptr, which the fixture's factories
    // provide.
    void execute() override { m_log.push_back({ actionId(), m_name, actionParameter(), shared_from_this() }); }

private:
    std::vector<StartedAction>& m_log;
    std::string m_name;
};

class RecordingSocialHost : public ISocialManagerHost {
public:
    void updateMessageCountInBottomHud() override { ++badgeRefreshes; }
    std::vector<std::uint8_t> gardenImagePng() override { return { 0x89, 'P', 'N', 'G' }; }
    std::string decideWhichUrl(const std::string& key) override { return "http://cdn/" + key; }
    std::string facebookAppId() override { return "fb-app-1"; }
    int badgeRefreshes = 0;
};

// The social fixture with a recording action manager, a view manager whose popups are recorded,
// a fresh application home (user defaults), the player "u1" and a recording host; the manager is
// made by the test (its creation logs in).
class SocialManagerFixture : public SocialFixture {
protected:
    // Only actions listed here get a recording factory; one the manager newly starts needs an
    // entry before it can appear in started.
    static constexpr const char* kActions[] = { "GetAllFriendsAction", "GetAppFriendsAction", "SocialRequestSend",
        "SocialRequestSendWithPlayID", "SocialRequestAccept", "SocialRequestIgnore", "RequestsGetAction",
        "ChangePlayIDAction", "ChangeNetworkAction", "GetAllGiftsAction" };
    static constexpr const char* kPopups[] = { "GenericPopUp", "SocialPopUp", "ChangePlayIDPopup" };

    SocialManagerFixture()
    {
        auto actions = std::make_shared<ActionManager>();
        // The factory keeps a pointer to a string literal, which stays valid, and this, so it must
        // not be used once the fixture is gone.
        for (const char* name : kActions)
            actions->registerAction(name, [this, name] { return std::make_shared<RecordedAction>(started, name); });
        m_serverSession->objects().actions = actions;
        m_views = std::make_shared<ViewManager>();
        for (const char* name : kPopups)
            m_views->registerPopupClass(name, [this, name] { return std::make_shared<LoggedPanel>(popups, name); });
        m_shell = std::make_unique<ShellSession>(ShellSession::Parts { .viewManager = m_views });
        m_root = std::make_shared<View>(Rect { 0, 0, 1024, 768 });
        // The view manager is handed a reference, so m_root keeps the view alive.
        m_views->setRootView(*m_root);
        m_social = std::make_unique<SocialSession>([&] {
            SocialSession::Parts parts;
            parts.views = m_views;
            parts.managerHost = host;
            return parts;
        }());
        // The player's id starts the stored invite keys, as in "u1_1_f1_date", so it is set before
        // a test makes the manager.
        if (auto user = UserModel::shared())
            user->setUserId("u1");
        // Set last, so notifications posted during this setup are not in notes.
        NotificationCenter::defaultCenter().setPostHook([this](const Notification& n) { notes.push_back(n.name); });
    }
    ~SocialManagerFixture() override
    {
        // The hook writes to notes through this, so it goes first and teardown adds nothing.
        NotificationCenter::defaultCenter().setPostHook({});
        m_social.reset();
        m_shell.reset();
        // The base class ends the server session only after this class's members are destroyed, so
        // the factories that point at them are dropped here.
        m_serverSession->objects().actions.reset();
    }

    // Script the providers before the first call, since that is when the login happens.
    std::shared_ptr<SocialManager> manager() { return SocialManager::sharedInstance(); }

    // The started actions' names (and ids), in order.
    std::vector<std::string> startedNames() const
    {
        // Each entry joins name and id, such as "SocialRequestSend 10008".
        std::vector<std::string> names;
        for (const auto& s : started)
            names.push_back(s.name + " " + std::to_string(s.id));
        return names;
    }
    int count(const std::string& note) const { return int(std::count(notes.begin(), notes.end(), note)); }
    // Builds a friends reply with numbered players and empty pending lists: friendsReply(2, 1)
    // gives neighbours 20001 and 20002 and community player 30001 with play ID "TS30001". More
    // than 10000 neighbours would run into the community's ids.
    static Value friendsReply(int neighbours, int community = 0)
    {
        Value neighbourList = Value::array();
        for (int i = 0; i < neighbours; ++i)
            neighbourList.append(Value::dictionary({ { "uid", std::to_string(20001 + i) } }));
        Value communityList = Value::array();
        for (int i = 0; i < community; ++i)
            communityList.append(Value::dictionary(
                { { "uid", std::to_string(30001 + i) }, { "play_id", "TS" + std::to_string(30001 + i) } }));
        return Value::dictionary({ { "payload",
            Value::dictionary({ { "neighbors", Value::dictionary({ { "list", neighbourList } }) },
                { "nonNeighbors",
                    Value::dictionary({ { "community", Value::dictionary({ { "list", communityList } }) },
                        { "pending",
                            Value::dictionary({ { "in", Value::dictionary({ { "list", Value::array() } }) },
                                { "out", Value::dictionary({ { "list", Value::array() } }) } }) } }) } }) } });
    }
    // The index is the place in started, counted from 0, and not the action's id; at() throws if
    // no such action was started.
    void complete(std::size_t index, const Value& reply) { started.at(index).action->success(reply); }
    // Returns what the action's fail returns, which tests use to check whether the manager claimed
    // the failure.
    bool failAt(std::size_t index, const Value& failure) { return started.at(index).action->fail(failure); }

    TempHome home;
    std::shared_ptr<RecordingSocialHost> host = std::make_shared<RecordingSocialHost>();
    std::vector<StartedAction> started;
    std::vector<std::string> popups;
    std::vector<std::string> notes;
    // The test's session: its hosts, and the social manager it makes.
    std::unique_ptr<SocialSession> m_social;

private:
    std::shared_ptr<ViewManager> m_views;
    std::unique_ptr<ShellSession> m_shell;
    std::shared_ptr<View> m_root;
};

} // namespace tessaly::test
