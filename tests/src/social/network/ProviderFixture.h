/*
 * Collects the answers that social providers post to the notification centre, so a test can start
 * a call, run the manual clock and take the one answer that came. Each test starts in a fresh
 * home, and the subscriptions end with the fixture.
 */
#pragma once

#include "foundation/NotificationCenter.h"
#include "server/Logger/TraceLog.h"
#include "social/network/KIVProvider.h"
#include "social/network/KIVResult.h"
#include "social/network/KIVUser.h"
#include "support/ManualClockFixture.h"
#include "support/TempHome.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly::test {

// A manual run loop in a fresh home, with every provider answer posted meanwhile.
class ProviderFixture : public ManualClockFixture {
protected:
    struct Posted {
        std::string name;
        std::shared_ptr<KIVResult> result;
        int code() const { return result->errorCode; }
        std::string key() const { return result->operationKey.value_or("<none>"); }
        std::string error() const { return result->objectForKey(Value(KIVResult::kErrorKey)).describe(); }
        const Value& operator[](const char* entry) const { return result->objectForKey(Value(entry)); }
    };

    ProviderFixture()
    {
        TraceLogInit(kTraceVerb, false, nullptr, 1, 1);
        namespace N = KIVProviderNotification;
        for (const char* name : { N::kLoginComplete, N::kLogoutComplete, N::kGetUsersComplete, N::kSendInviteComplete,
                 N::kSendFreeformInviteComplete, N::kGetUserPhotoComplete, N::kSetMainUIVisibilityComplete })
            NotificationCenter::defaultCenter().addObserver(name, nullptr, this, [this](const Notification& n) {
                posted.push_back({ n.name, KIVResult::from(n.userInfo) });
            });
    }
    // The callbacks hold `this`, so they must be gone before `posted` is destroyed; removing by
    // observer ends all seven subscriptions at once.
    ~ProviderFixture() override { NotificationCenter::defaultCenter().removeObserver(this); }

    // The one answer posted since the last take, cleared.
    Posted take()
    {
        // EXPECT, unlike ASSERT, lets a function that returns a value go on. With nothing posted a
        // blank result stands in, so the accessors of Posted have an object to read; with several,
        // the last is returned and the others are dropped.
        EXPECT_EQ(posted.size(), 1u);
        Posted last = posted.empty() ? Posted { "", std::make_shared<KIVResult>() } : posted.back();
        posted.clear();
        return last;
    }
    // Takes a list of KIVUser objects or of plain ids alike, and keeps its order.
    static std::vector<std::string> idsOf(const Value& users)
    {
        std::vector<std::string> ids;
        for (const auto& item : users.items())
            if (auto user = KIVUser::from(item))
                ids.push_back(user->userID);
            else
                ids.push_back(item.asString());
        return ids;
    }

    TempHome home;
    std::vector<Posted> posted;
};

} // namespace tessaly::test
