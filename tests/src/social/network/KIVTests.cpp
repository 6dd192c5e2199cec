/*
 * Drives the KIV facade against fake providers and checks the whole life of an operation. A call
 * picks providers by bit mask and capability, takes a decimal key, and stays pending until the
 * providers it asked have answered or it is cancelled. The answers are gathered by provider bit
 * into one result, posted under that key on a later pass of the run loop. Direct queries,
 * unrequested answers and answers from strangers take other paths, which have their own tests.
 */
#include "KIVFixture.h"

#include "social/network/KIVBoard.h"
#include "social/network/KIVInviteInfo.h"
#include "social/network/KIVPostInfo.h"
#include "social/network/KIVProviderInfo.h"
#include "social/network/KIVUser.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace tessaly::test {
namespace {

using Key = std::optional<std::string>;

// The user's provider bit decides where calls made on the user itself go, so the table below can
// route by user.
std::shared_ptr<KIVUser> userOn(int provider, const std::string& id = "u")
{
    auto user = std::make_shared<KIVUser>();
    user->userID = id;
    user->associatedProvider = provider;
    return user;
}

// Without a provider the post keeps a null board, which is the case where the facade has nowhere
// to send it.
std::shared_ptr<KIVPostInfo> postTo(std::optional<int> provider)
{
    auto post = std::make_shared<KIVPostInfo>();
    if (provider) {
        post->board = std::make_shared<KIVBoard>();
        post->board->providerType = *provider;
    }
    return post;
}

// Adds one flat view of the calls the fakes received, so a test can compare providers, operations
// and order at once.
class KIVFacade : public KIVFixture {
protected:
    // Every call the providers received: "bit operation", by provider in the facade's order.
    std::vector<std::string> asked()
    {
        std::vector<std::string> out;
        // Walks the facade's order rather than the map's, which would put 32 last; here 32 comes
        // right after 2. Calls to one provider stay in the order they arrived.
        for (int bit : KIV::kProviderOrder)
            if (auto it = fakes.find(bit); it != fakes.end())
                for (const auto& call : it->second->calls())
                    out.push_back(std::to_string(bit) + " " + call.operation);
        return out;
    }
};

// Keys start at "0" in each new facade and come from one counter shared by all operations.
TEST_F(KIVFacade, KeysAreDecimalCountersNeverReused)
{
    add(KIV::kAddressBook, kAddressBookCaps);
    EXPECT_EQ(kiv().getFriendsFromProviders(2, 1, ""), Key("0"));

    // A call that asks nobody still uses up its number.
    KIV::install(nullptr);
    addTheFive();
    // Provider 2 cannot log in, so this answers none, yet it takes number 0 of the new facade. The
    // next call therefore gets "1".
    EXPECT_EQ(kiv().loginToProviders(2, {}), std::nullopt);
    EXPECT_EQ(kiv().getFriendsFromProviders(2, 1, ""), Key("1"));
    std::set<std::string> keys { "0", "1" };
    for (int i = 0; i < 10; ++i) {
        // Switches between a call on the facade and one on a user to show that both draw on the
        // same counter: i = 0 gives "2" and i = 9 gives "11".
        Key key = i % 2 ? kiv().getFriendsFromProviders(1, 1, "") : userOn(1)->getUserPhoto();
        ASSERT_TRUE(key);
        EXPECT_EQ(*key, std::to_string(i + 2));
        EXPECT_TRUE(keys.insert(*key).second) << *key;
    }
    EXPECT_EQ(kiv().version(), 1.1f);
}

// Which providers an operation asks, and with which call; none when no selected provider has the
// capabilities it needs.
TEST_F(KIVFacade, OperationsAskOnlyProvidersWithTheCapability)
{
    struct Case {
        const char* name;
        std::function<Key(KIV&)> call;
        std::vector<std::string> asked; // empty: the call answers none
    };
    // Mask 16 means all providers, but each operation narrows it: login reaches 1, 4 and 8,
    // free-form invites reach 2 and 32, and the main UI reaches 4 alone. The mixed invite has
    // users on 2, 1 and 8, and only 2 is asked.
    const Case cases[] = {
        { "login, address book", [](KIV& k) { return k.loginToProviders(2, {}); }, {} },
        { "login, all", [](KIV& k) { return k.loginToProviders(16, {}); },
            { "1 loginWithSettings", "4 loginWithSettings", "8 loginWithSettings" } },
        { "logout, Game Center", [](KIV& k) { return k.logoutOfProviders(8); }, {} },
        { "logout, Facebook", [](KIV& k) { return k.logoutOfProviders(1); }, { "1 logoutUsingOperationKey" } },
        { "post without board", [](KIV& k) { return k.postToBoardWithPostInfo(postTo(std::nullopt)); }, {} },
        { "post to a Facebook board", [](KIV& k) { return k.postToBoardWithPostInfo(postTo(1)); },
            { "1 postToBoardWithPostInfo" } },
        { "post to an address-book board", [](KIV& k) { return k.postToBoardWithPostInfo(postTo(2)); }, {} },
        { "invite, address book first",
            [](KIV& k) {
                return k.sendInviteToUsers({ userOn(2), userOn(1), userOn(8) }, 2, nullptr);
            },
            { "2 sendInviteToUsers" } },
        { "invite nobody", [](KIV& k) { return k.sendInviteToUsers({}, 2, nullptr); }, {} },
        { "free-form, all", [](KIV& k) { return k.sendInviteFreeformOnProviders(16, 2, "a@b.c", nullptr); },
            { "2 sendInviteFreeformWithCommunicationType", "32 sendInviteFreeformWithCommunicationType" } },
        { "free-form, Facebook", [](KIV& k) { return k.sendInviteFreeformOnProviders(1, 2, "a@b.c", nullptr); }, {} },
        { "friends filter 1", [](KIV& k) { return k.getFriendsFromProviders(2, 1, ""); }, { "2 getUsersWithFilter" } },
        { "friends filter 4", [](KIV& k) { return k.getFriendsFromProviders(2, 4, "Li"); }, { "2 getUserByName" } },
        { "friends filter 5", [](KIV& k) { return k.getFriendsFromProviders(2, 5, "Li"); }, { "2 getUserByName" } },
        { "friend by ID", [](KIV& k) { return k.getFriendFromProvider(8, "G:1"); }, { "8 getUserByID" } },
        { "upload, all", [](KIV& k) { return k.uploadImage(nullptr, 16, std::nullopt); }, { "1 uploadImage" } },
        { "main UI, all", [](KIV& k) { return k.launchMainUIOnProviders(16); }, { "4 setMainUIVisible" } },
        { "photo, Facebook user", [](KIV&) { return userOn(1)->getUserPhoto(); }, { "1 getUserPhoto" } },
        { "photo, Game Center user", [](KIV&) { return userOn(8)->getUserPhoto(); }, {} },
        { "photo, user on the default 16", [](KIV&) { return std::make_shared<KIVUser>()->getUserPhoto(); },
            { "2 getUserPhoto" } },
        { "photo, provider 0", [](KIV&) { return userOn(0)->getUserPhoto(); }, {} },
        { "friends, Facebook user", [](KIV&) { return userOn(1)->getFriendsWithFilter(1, ""); },
            { "1 getUsersWithFilter" } },
        { "friends by name, Game Center user", [](KIV&) { return userOn(8)->getFriendsWithFilter(5, "x"); },
            { "8 getUserByName" } },
        { "friends, address-book user", [](KIV&) { return userOn(2)->getFriendsWithFilter(1, ""); }, {} },
        { "invite, address-book user", [](KIV&) { return userOn(2)->inviteWithCommunicationType(4, nullptr); },
            { "2 sendInviteToUser" } },
        { "like, address-book user", [](KIV&) { return userOn(2)->like(); }, {} },
        { "like, Facebook user", [](KIV&) { return userOn(1)->like(); }, { "1 likeUser" } },
        { "like an image", [](KIV&) { return userOn(1)->likeImage("img"); }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new facade and new fakes, so calls and pending operations left by the
        // case before cannot be counted in this one.
        KIV::install(nullptr);
        fakes.clear();
        addTheFive();
        const Key key = c.call(kiv());
        // Key, calls and pending count must agree. Asking nobody leaves no key and nothing
        // pending; asking several, as the login on 1, 4 and 8 does, still makes one operation. The
        // run loop is not advanced, so no operation can have finished yet.
        EXPECT_EQ(key.has_value(), !c.asked.empty());
        EXPECT_EQ(asked(), c.asked);
        EXPECT_EQ(kiv().pendingOperationCount(), c.asked.empty() ? 0u : 1u);
    }
}

// Settings are handed out by provider bit: mask 5 is 1 | 4, and each of the two gets its own entry
// under the same call. A search by name started on the facade has no base user, so that argument
// arrives as null.
TEST_F(KIVFacade, CallsCarryTheirArguments)
{
    addTheFive();
    const Key login = kiv().loginToProviders(5, { { 1, Value("fb settings") }, { 4, Value("of settings") } });
    const Key friends = kiv().getFriendsFromProviders(2, 4, "Li");
    ASSERT_EQ(fakes[1]->calls().size(), 1u);
    EXPECT_EQ(fakes[1]->calls()[0].key, *login);
    EXPECT_EQ(fakes[1]->calls()[0].arguments["settings"].asString(), "fb settings");
    EXPECT_EQ(fakes[4]->calls()[0].arguments["settings"].asString(), "of settings");
    ASSERT_EQ(fakes[2]->calls().size(), 1u);
    EXPECT_EQ(fakes[2]->calls()[0].key, *friends);
    EXPECT_EQ(fakes[2]->calls()[0].arguments["name"].asString(), "Li");
    EXPECT_TRUE(fakes[2]->calls()[0].arguments["baseUser"].isNull());
}

// Bit 16 selects all five, asked in the facade's order whatever the order of registration.
TEST_F(KIVFacade, ProvidersAreAskedInTheFacadesOrder)
{
    // All five get the same capabilities, so none is filtered out, and all answer inside the call.
    // Entries are kept in order of arrival, which here is the order of asking.
    for (int bit : { 8, 4, 1, 32, 2 })
        add(bit, kAddressBookCaps)->script("getUsersWithFilter", Answer::inside());
    kiv().getFriendsFromProviders(16, 1, "");
    advance(0);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(bitsOf(*posted[0].result), (std::vector<int> { 2, 32, 1, 4, 8 }));
    posted.clear();
    // The mask is 11. Leaving bits out does not change the relative order of the others, so the
    // answer runs 2, 1, 8.
    kiv().getFriendsFromProviders(8 | 2 | 1, 1, "");
    advance(0);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(bitsOf(*posted[0].result), (std::vector<int> { 2, 1, 8 }));
}

// Queries return at once with a mask or a list and never become pending operations.
TEST_F(KIVFacade, QueriesAnswerTheProvidersOwnBits)
{
    addTheFive();
    for (auto& [bit, fake] : fakes) {
        // Every fake claims every state, so any bit absent from the answers below was removed by
        // the capability check and not by the provider's reply.
        fake->loggedIn = fake->approved = fake->mainUIVisible = true;
        fake->current = userOn(bit, "me" + std::to_string(bit));
    }
    fakes[2]->accountExists = fakes[8]->accountExists = true;
    // Mask 16 is an input only; the answer is built from the providers' own bits, here 1 | 4 | 8 =
    // 13. The address books, 2 and 32, are left out although their fakes say they are logged in.
    EXPECT_EQ(kiv().isLoggedInToProviders(16), 1 | 4 | 8);
    EXPECT_EQ(kiv().isLoggedInToProviders(2), 0);
    EXPECT_EQ(kiv().areProvidersApproved(16), 1 | 4 | 8);
    EXPECT_EQ(kiv().areProvidersMainUIVisible(16), 4);
    // Only 2 and 8 have an account, so the answer is 10.
    EXPECT_EQ(kiv().getAccountExistsForProviders(16), 2 | 8);
    std::vector<std::string> current;
    for (const auto& user : kiv().getCurrentUsersForProviders(16))
        current.push_back(user->userID);
    EXPECT_EQ(current, (std::vector<std::string> { "me1", "me4", "me8" }));
    std::vector<int> infos;
    for (const auto& info : kiv().getProvidersInfo(16))
        infos.push_back(info->provider);
    EXPECT_EQ(infos, (std::vector<int> { 2, 32, 1, 4, 8 }));
    EXPECT_EQ(kiv().pendingOperationCount(), 0u);

    // Boards of every provider with walls, appended in the facade's order.
    KIV::install(nullptr);
    auto facebook = add(1, kFacebookCaps);
    // The extra capability lets this provider be asked for boards; the address book keeps its
    // usual mask, so its "ab" board must not turn up in the list.
    auto openFeint = add(4, kOpenFeintCaps | KIV::kCapBoards);
    auto addressBook = add(2, kAddressBookCaps);
    for (auto [fake, id] : { std::pair { facebook, "wall" }, std::pair { openFeint, "of1" },
             std::pair { openFeint, "of2" }, std::pair { addressBook, "ab" } }) {
        fake->boards.push_back(std::make_shared<KIVBoard>());
        fake->boards.back()->boardID = id;
    }
    std::vector<std::string> boards;
    for (const auto& board : kiv().findBoardsFromProviders(16, 1, nullptr))
        boards.push_back(board->boardID);
    EXPECT_EQ(boards, (std::vector<std::string> { "wall", "of1", "of2" }));
}

// Follows answers from the provider to the posted notification: requested ones are collected and
// delayed, while unrequested ones and metadata are passed on inside the provider's own post.
TEST_F(KIVFacade, AnswersAreCollectedAndPostedOnTheNextPass)
{
    addTheFive();
    // Answered inside the call: the key comes back first, the notification on the next pass.
    fakes[2]->script("getUsersWithFilter", Answer::inside({ { "users", Value::array() } }));
    const Key key = kiv().getFriendsFromProviders(2, 1, "");
    ASSERT_EQ(key, Key("0"));
    // The provider has answered already, but nothing may be posted before the caller holds the
    // key; otherwise it could not match the notification to its call.
    EXPECT_TRUE(posted.empty());
    advance(0);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, KIV::kGetFriendsComplete);
    ASSERT_TRUE(posted[0].result);
    EXPECT_EQ(bitsOf(*posted[0].result), (std::vector<int> { 2 }));
    EXPECT_EQ(posted[0].result->operationKey, key);
    EXPECT_EQ(kiv().pendingOperationCount(), 0u);

    // Two providers: one notification once both answered, entries in order of arrival, failures
    // collected like successes.
    posted.clear();
    // Mask 9 is 1 | 8. Provider 8 answers inside the call and provider 1 a pass later, so the
    // entries run 8, 1, although the facade asks 1 first.
    fakes[1]->script("getUsersWithFilter", Answer::nextPass({ { "users", Value::array() } }));
    fakes[8]->script("getUsersWithFilter", Answer::error(Fake::When::Inside, 3, "not authenticated"));
    const Key both = kiv().getFriendsFromProviders(9, 1, "");
    EXPECT_TRUE(posted.empty());
    // Two passes are needed: one brings the late answer of provider 1, the other the notification
    // that the facade puts off after the last answer.
    advance(0);
    advance(0);
    ASSERT_EQ(posted.size(), 1u);
    const KIVResult& collected = *posted[0].result;
    EXPECT_EQ(bitsOf(collected), (std::vector<int> { 8, 1 }));
    EXPECT_EQ(collected.operationKey, both);
    // The collected result belongs to no single provider, so it keeps the default 16, and its code
    // stays 0 even though provider 8 failed. Failures have to be looked for in the entries.
    EXPECT_EQ(collected.associatedProvider, 16);
    EXPECT_EQ(collected.errorCode, 0);
    EXPECT_TRUE(collected.resultForProvider(8)->isErrorResult());
    EXPECT_EQ(collected.resultForProvider(8)->objectForKey("error").asString(), "not authenticated");
    EXPECT_FALSE(collected.resultForProvider(1)->isErrorResult());

    // An answer nobody asked for (a login on the network's own screens) goes on at once, from a
    // provider the facade has made.
    posted.clear();
    // Called for its side effect: the query makes the facade create provider 4, which until then
    // is only registered and would not be heard.
    EXPECT_EQ(kiv().isLoggedInToProviders(4), 0);
    // Posted without a key, so the facade finds no operation to complete. It still wraps the
    // answer under bit 4 and gives the result an empty key.
    fakes[4]->post("loginWithSettings", std::nullopt, Answer::inside({ { "user", KIVUser::toValue(userOn(4)) } }));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, KIV::kLoginComplete);
    EXPECT_EQ(bitsOf(*posted[0].result), (std::vector<int> { 4 }));
    EXPECT_EQ(posted[0].result->operationKey, Key(""));
    EXPECT_EQ(KIVUser::from(posted[0].result->resultForProvider(4)->objectForKey("user"))->userID, "u");

    // So does metadata, as it came.
    posted.clear();
    fakes[4]->post("metadata", std::string("x"), Answer::inside({ { "m", 1 } }));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, KIV::kMetadataAvailable);
    // Metadata is not wrapped by provider bit, so "m" is read straight from the posted result.
    EXPECT_EQ(posted[0].result->objectForKey("m").asInt(), 1);

    // An unknown key is traced and dropped.
    posted.clear();
    // The facade never gave out "77", so there is no operation this answer could complete.
    fakes[2]->post("getUsersWithFilter", std::string("77"), Answer::inside());
    advance(0);
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(traced("ERROR Pending distributed operation not found (notification = "
                       "KIVGetFriendsCompleteNotification, provider = 2, opKey = 77, result = [KIVResult] "
                       "Associated provider: 2\n"));
}

// Cancelling passes the providers' code on to the caller and removes the operation, whatever that
// code is.
TEST_F(KIVFacade, CancellingForgetsTheOperationAndPostsNothing)
{
    addTheFive();
    fakes[2]->cancelReply = 5;
    const Key key = kiv().getFriendsFromProviders(2, 1, "");
    // The first call returns the provider's own 5. The second finds no such operation and answers
    // 2 without asking the provider, which is why it has seen the key only once.
    EXPECT_EQ(kiv().cancelDistributedOperationWithKey(*key), 5);
    EXPECT_EQ(kiv().cancelDistributedOperationWithKey(*key), 2);
    EXPECT_EQ(fakes[2]->cancelledKeys(), (std::vector<std::string> { *key }));
    // An answer that arrives after the cancel is treated like one with an unknown key: traced and
    // dropped.
    fakes[2]->post("getUsersWithFilter", key, Answer::inside());
    advance(0);
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(traced("opKey = " + *key + ", result = [KIVResult]"));

    // Only the providers still outstanding are asked; all cancelling answers 0.
    fakes[1]->script("getUsersWithFilter", Answer::inside());
    // Mask 3 asks 1 and 2. Provider 1 has answered by the time of the cancel, so only 2 is told,
    // and its 5 is the result.
    const Key two = kiv().getFriendsFromProviders(3, 1, "");
    EXPECT_EQ(kiv().cancelDistributedOperationWithKey(*two), 5);
    EXPECT_TRUE(fakes[1]->cancelledKeys().empty());
    fakes[2]->cancelReply = 0;
    const Key three = kiv().getFriendsFromProviders(2, 1, "");
    EXPECT_EQ(kiv().cancelDistributedOperationWithKey(*three), 0);
    advance(0);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(kiv().pendingOperationCount(), 0u);
}

// An operation waits only for the providers it asked; only the providers the facade made are heard.
TEST_F(KIVFacade, OperationsWaitForTheProvidersAskedAndHearOnlyThem)
{
    // Only two of the five bits are registered. Mask 16 must not wait for the other three, or the
    // operation would never finish.
    add(1, kFacebookCaps)->script("getUsersWithFilter", Answer::nextPass());
    add(2, kAddressBookCaps)->script("getUsersWithFilter", Answer::nextPass());
    const Key all = kiv().getFriendsFromProviders(16, 1, "");
    advance(0);
    advance(0);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(bitsOf(*posted[0].result), (std::vector<int> { 2, 1 }));
    EXPECT_EQ(posted[0].result->operationKey, all);

    // A bit whose provider cannot log in is not waited for.
    posted.clear();
    fakes[1]->script("loginWithSettings", Answer::inside());
    // Mask 3 includes the address book, which has no login. The answer of provider 1 alone
    // completes the operation.
    kiv().loginToProviders(3, {});
    advance(0);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(bitsOf(*posted[0].result), (std::vector<int> { 1 }));

    // A user still on the default 16 gets its photo from the address book.
    posted.clear();
    fakes[2]->script("getUserPhoto", Answer::inside({ { "imgData", Value::bytes({ 1, 2 }) } }));
    const Key photo = std::make_shared<KIVUser>()->getUserPhoto();
    advance(0);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, KIV::kGetUserPhotoComplete);
    EXPECT_EQ(posted[0].result->operationKey, photo);
    EXPECT_EQ(bitsOf(*posted[0].result), (std::vector<int> { 2 }));

    // A stranger answering under a live key changes nothing.
    posted.clear();
    // The fake stays silent, so the operation is still open when the stranger uses its key.
    fakes[2]->script("getUsersWithFilter", Answer::never());
    const Key live = kiv().getFriendsFromProviders(2, 1, "");
    // Same bit and a valid key, but not the object the facade made. The sender's identity decides,
    // so the pending count stays at 1 and the trace names the reason.
    Fake stranger(2, "stranger", kAddressBookCaps);
    stranger.post("getUsersWithFilter", live, Answer::inside({ { "users", Value::array() } }));
    advance(0);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(kiv().pendingOperationCount(), 1u);
    EXPECT_TRUE(traced("ERROR Provider answer from an unknown sender dropped"));
    // The real provider can still answer under the same key, which shows that the stranger's
    // attempt did not use up its place in the operation.
    fakes[2]->post("getUsersWithFilter", live, Answer::inside());
    advance(0);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].result->operationKey, live);
    EXPECT_EQ(kiv().pendingOperationCount(), 0u);
}

// Bit 2 has no factory here. Selecting it alone answers none but uses number 0, so the call with
// mask 16, which reaches provider 1, gets "1".
TEST_F(KIVFacade, ABitWithoutAClassSelectsNoProvider)
{
    add(1, kFacebookCaps);
    EXPECT_EQ(kiv().getFriendsFromProviders(2, 1, ""), std::nullopt);
    EXPECT_EQ(kiv().getFriendsFromProviders(16, 1, ""), Key("1"));
    EXPECT_TRUE(traced("No provider class for provider 2"));
    EXPECT_EQ(kiv().getProvidersInfo(16).size(), 1u);
}

} // namespace
} // namespace tessaly::test
