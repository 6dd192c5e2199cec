/*
 * Checks which social networks are offered for a language folder and device, and that a search by
 * name waits only for networks that answer it. The fixture swaps scripted fakes in for the
 * platform services and then registers the game's providers, so a call that reaches a service
 * leaves a mark in a script the test also holds. Answers arrive in `posted` once advance() runs
 * the loop, and tearing down puts the earlier factories back.
 */
#include "KIVFixture.h"

#include "foundation/UserDefaults.h"
#include "services/fakes/FakeFacebookClient.h"
#include "services/fakes/FakeGameKit.h"
#include "services/fakes/FakeMessageComposer.h"
#include "services/fakes/FakeOpenFeintClient.h"
#include "social/network/FacebookCacheHelper.h"
#include "social/network/KIVEdition.h"
#include "social/network/KIVRegistration.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// The game's own providers on scripted platform services, in a fresh home.
class ProviderEdition : public KIVFixture {
protected:
    // The members below are built before this body runs, so the scripts exist when they are
    // installed. Each install hands back the factory it replaces, which the destructor needs.
    // Registration comes last, with the fakes already in place.
    ProviderEdition()
    {
        openFeint->approved = false; // a device where nobody has answered OpenFeint yet
        previousFacebook = FakeFacebookClient::install(facebook);
        previousOpenFeint = FakeOpenFeintClient::install(openFeint);
        previousGameKit = FakeGameKit::install(gameKit);
        previousComposer = FakeMessageComposer::install(composer);
        registerSocialProviders(kiv().providerRegistry());
    }
    ~ProviderEdition() override
    {
        // The KIV instance goes first, while the fakes are still installed, so it is not torn down
        // against the earlier factories.
        KIV::install(nullptr);
        FacebookClient::installFactory(previousFacebook);
        OpenFeintClient::installFactory(previousOpenFeint);
        GameKit::installFactory(previousGameKit);
        MessageComposer::installFactory(previousComposer);
        // This helper is one shared instance that outlives the test; an owner left in it would
        // carry over into the next one.
        FacebookCacheHelper::sharedInstance().setCacheOwner("");
        facebook->clients.clear();
    }

    TempHome home;
    std::shared_ptr<FakeFacebookClient::Script> facebook = std::make_shared<FakeFacebookClient::Script>();
    std::shared_ptr<FakeOpenFeintClient::Script> openFeint = std::make_shared<FakeOpenFeintClient::Script>();
    std::shared_ptr<FakeGameKit::Script> gameKit = std::make_shared<FakeGameKit::Script>();
    std::shared_ptr<FakeMessageComposer::Script> composer = std::make_shared<FakeMessageComposer::Script>();
    FacebookClient::Factory previousFacebook;
    OpenFeintClient::Factory previousOpenFeint;
    GameKit::Factory previousGameKit;
    MessageComposer::Factory previousComposer;
};

TEST_F(ProviderEdition, TheFolderAndDeviceChooseTheNetworksAndAskingApprovalStartsNothing)
{
    struct Case {
        const char* folder;
        bool pad;
        bool lowResolution;
        int allowed;
    };
    // One folder can differ by device: "zh_tw/" gives kFacebook on a pad or a normal phone but 0
    // on a low-resolution phone, while "zh_cn/" gives 0 on all three.
    for (const Case& c : { Case { "zh_cn/", true, false, 0 }, Case { "zh_cn/", false, false, 0 },
             Case { "zh_cn/", false, true, 0 }, Case { "zh_tw/", true, false, KIV::kFacebook },
             Case { "zh_tw/", false, false, KIV::kFacebook }, Case { "zh_tw/", false, true, 0 } }) {
        SCOPED_TRACE(std::string(c.folder) + (c.pad ? " pad" : c.lowResolution ? " low-resolution phone" : " phone"));
        EXPECT_EQ(KIVEdition::allowedProviders(c.folder, c.pad, c.lowResolution), c.allowed);

        // The social manager's question, the same in every edition.
        KIV::install(nullptr);
        registerSocialProviders(kiv().providerRegistry());
        EXPECT_EQ(kiv().areProvidersApproved(13), 0);
        // Runs what is already due without moving the clock, so work merely queued by the question
        // would show in the checks below.
        advance(0);
        EXPECT_TRUE(facebook->clients.empty());
        EXPECT_TRUE(facebook->authorizations.empty());
        EXPECT_TRUE(facebook->requests.empty());
        EXPECT_TRUE(openFeint->calls.empty());
        EXPECT_TRUE(gameKit->calls.empty());
        EXPECT_EQ(gameKit->hostViews, 0);
        EXPECT_TRUE(posted.empty());
    }
}

// A search by name goes only to the networks that answer one (the address book and OpenFeint):
// Facebook and Game Center leave it out, and an operation awaiting them would never end.
TEST_F(ProviderEdition, ASearchByNameAwaitsOnlyTheNetworksThatAnswerIt)
{
    const int neverAnswer = KIV::kFacebook | KIV::kGameCenter;
    // With no network left to ask, no key is handed out and nothing is left pending.
    EXPECT_FALSE(kiv().getFriendsFromProviders(neverAnswer, KIV::kFilterByName, "Li"));
    EXPECT_EQ(kiv().pendingOperationCount(), 0u);
    auto player = std::make_shared<KIVUser>();
    player->userID = "G:1";
    player->associatedProvider = KIV::kGameCenter;
    // The same rule reached through a user, whose one provider here is Game Center.
    EXPECT_FALSE(player->getFriendsWithFilter(5, "Li"));
    EXPECT_EQ(kiv().pendingOperationCount(), 0u);

    // One network that answers is enough to start an operation. Were Facebook or Game Center
    // awaited as well, the pending count would still be 1 after the loop has run.
    auto key = kiv().getFriendsFromProviders(neverAnswer | KIV::kAddressBook, KIV::kFilterByName, "Li");
    ASSERT_TRUE(key);
    advance(0);
    EXPECT_EQ(kiv().pendingOperationCount(), 0u) << "answered by the address book alone";
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back().name, KIV::kGetFriendsComplete);
    EXPECT_EQ(posted.back().result->operationKey, key);
    EXPECT_TRUE(gameKit->calls.empty());
    EXPECT_TRUE(facebook->requests.empty());
}

} // namespace
} // namespace tessaly::test
