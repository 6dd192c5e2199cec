/*
 * Gives gift tests a social session and a server session whose gift actions are HeldAction
 * objects, so a started call waits in a shared list until the test answers it. The static helpers
 * build gifts and catalogue replies as Values and read the ids back from the manager's lists.
 * report() hands out a callback, and loadedPosts counts how often it has run.
 */
#pragma once

#include "foundation/NotificationCenter.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/boot/StartupDone.h"
#include "shell/IMainViewController.h"
#include "social/GiftActions.h"
#include "social/GiftManager.h"
#include "social/GiftVO.h"
#include "social/SocialSession.h"
#include "support/HeldAction.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::test {

// A fresh gift manager (its social session the test's own) in a temporary home, its server calls
// held; counts the start-up load's reports.
class GiftFixture : public ::testing::Test {
protected:
    GiftFixture()
    {
        m_social.emplace(SocialSession::Parts {});
        m_actions = std::make_shared<ActionManager>();
        for (const char* name : { GetAllGiftsAction::kClassName, SendGiftAction::kClassName })
            m_actions->registerAction(name, [name] { return std::make_shared<HeldAction>(name); });
        m_serverSession.emplace(ServerSession::Parts { .actions = m_actions });
        // The list of started calls belongs to no single fixture, so it is emptied here and again
        // in the destructor; otherwise held() could return another test's calls.
        HeldAction::started().clear();
    }
    ~GiftFixture() override
    {
        HeldAction::started().clear();
        // The sessions end in the reverse order of their start, the server session before the
        // social one.
        m_serverSession.reset();
        m_social.reset();
    }

    static std::shared_ptr<GiftManager> gifts() { return GiftManager::sharedInstance(); }
    // The calls started under that action name, oldest first.
    static std::vector<std::shared_ptr<HeldAction>> held(const std::string& name)
    {
        std::vector<std::shared_ptr<HeldAction>> out;
        for (const auto& action : HeldAction::started())
            if (action->name == name)
                out.push_back(action);
        return out;
    }
    static Value gift(int id, const char* title, int level = 1)
    {
        return Value::object(GiftVO::kClassName,
            Dictionary({ { "title", title }, { "gift_id", Value::integer(id) }, { "gift_type", Value::integer(1) },
                { "gift_unlock_level", Value::integer(level) }, { "hash", "h" }, { "image_url", "gift.png" } }));
    }
    // An undefined argument leaves its key out of the payload, which is not the same as an empty
    // array under that key.
    static Value catalogue(Value unlocked, Value locked)
    {
        Dictionary payload;
        if (!unlocked.isUndefined())
            payload.set(GiftsVO::kUnlockedKey, std::move(unlocked));
        if (!locked.isUndefined())
            payload.set(GiftsVO::kLockedKey, std::move(locked));
        return Value::dictionary({ { "payload", Value(std::move(payload)) } });
    }
    static std::vector<int> ids(const std::vector<std::shared_ptr<GiftVO>>& list)
    {
        std::vector<int> out;
        for (const auto& g : list)
            out.push_back(g->gift_id);
        return out;
    }

    // Declared before both sessions, so the temporary home exists before they start and is removed
    // after they end.
    TempHome home;
    int loadedPosts = 0;
    StartupDone report()
    {
        // The callback keeps a plain pointer to the fixture, so it must not run once the test has
        // ended.
        return StartupDone([this] { ++loadedPosts; });
    }
    // The gift manager's session, ending with the test.
    std::optional<SocialSession> m_social;

private:
    std::shared_ptr<ActionManager> m_actions;
    std::optional<ServerSession> m_serverSession;
};

} // namespace tessaly::test
