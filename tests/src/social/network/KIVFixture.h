/*
 * Gives each test a newly made KIV facade on a manual clock and records what it posts. The
 * constructor drops the old shared facade and subscribes to twelve notification names; add()
 * registers fakes, whose pointers stay in the fixture for scripting and inspection. A test then
 * calls the facade, advances the run loop and reads the recorded notifications, since collected
 * answers go out on a later pass than the call.
 */
#pragma once

#include "foundation/NotificationCenter.h"
#include "server/Logger/TraceLog.h"
#include "social/network/KIV.h"
#include "social/network/KIVResult.h"
#include "social/network/fakes/FakeKIVProvider.h"
#include "support/ManualClockFixture.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessaly::test {

// A fresh facade on a manual run loop, with scriptable providers registered by bit and the facade
// notifications it posts.
class KIVFixture : public ManualClockFixture {
protected:
    using Fake = FakeKIVProvider;
    using Answer = FakeKIVProvider::Answer;

    // The capability masks the game's providers declare.
    static constexpr int kFacebookCaps = 0xE89F;
    static constexpr int kAddressBookCaps = 0x8184;
    static constexpr int kOpenFeintCaps = 0xCA87;
    static constexpr int kGameCenterCaps = 0x4805;

    struct Posted {
        std::string name;
        std::shared_ptr<KIVResult> result;
    };

    KIVFixture()
    {
        TraceLogInit(kTraceVerb, false, nullptr, 1, 1); // ring only; a no-op when already started
        KIV::install(nullptr);
        // The fixture's address is the observer token, so a single removeObserver(this) ends all
        // these subscriptions.
        for (const char* name : { KIV::kLoginComplete, KIV::kLogoutComplete, KIV::kGetFriendsComplete,
                 KIV::kPostToBoardComplete, KIV::kSendInviteComplete, KIV::kSendFreeformInviteComplete,
                 KIV::kLikeUserComplete, KIV::kLikeUserImageComplete, KIV::kGetUserPhotoComplete,
                 KIV::kUploadImageComplete, KIV::kSetMainUIVisibilityComplete, KIV::kMetadataAvailable })
            NotificationCenter::defaultCenter().addObserver(name, nullptr, this, [this](const Notification& n) {
                posted.push_back({ n.name, KIVResult::from(n.userInfo) });
            });
    }
    ~KIVFixture() override
    {
        // The observer lambdas hold this, so they must be gone before the members they write to
        // are destroyed.
        NotificationCenter::defaultCenter().removeObserver(this);
        KIV::install(nullptr);
    }

    KIV& kiv() { return KIV::sharedInstance(); }

    std::shared_ptr<Fake> add(int bit, int caps)
    {
        auto fake = std::make_shared<Fake>(bit, "provider " + std::to_string(bit), caps);
        // The factory hands out this same fake, so the provider the facade makes is the object the
        // test scripts and inspects. Adding a bit here only registers it.
        kiv().providerRegistry().add(bit, [fake] { return fake; });
        fakes[bit] = fake;
        return fake;
    }
    // The five providers with the capabilities the game's own declare.
    void addTheFive()
    {
        add(KIV::kFacebook, kFacebookCaps);
        add(KIV::kAddressBook, kAddressBookCaps);
        add(KIV::kAddressBook2, kAddressBookCaps);
        add(KIV::kOpenFeint, kOpenFeintCaps);
        add(KIV::kGameCenter, kGameCenterCaps);
    }

    // Matches a part of a line, so a test gives only the text it cares about.
    static bool traced(const std::string& text)
    {
        for (const auto& line : TraceLogger::shared().ringLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    // The provider bits of a collected answer, in order.
    static std::vector<int> bitsOf(const KIVResult& result)
    {
        std::vector<int> bits;
        // The keys of a collected answer are provider bits, and the entries' own order is kept.
        for (const auto& [key, object] : result.entries())
            bits.push_back(int(key.asInt()));
        return bits;
    }

    std::map<int, std::shared_ptr<Fake>> fakes;
    std::vector<Posted> posted;
};

} // namespace tessaly::test
