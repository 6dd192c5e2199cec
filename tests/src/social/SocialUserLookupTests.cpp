/*
 * Follows the lookups that fetch a person's name and photo from scripted fake networks. SocialUser
 * asks one network at a time, under an operation key of its own; the answer comes back later as a
 * notification, and the key decides which lookup takes it. A test sets the logins, the game's
 * login mask and the scripted answers before it starts a lookup, lets the passes run, then
 * compares the calls made with what the label or avatar shows. The user pool is shared and
 * remembers results, so the table tests drop it before each case.
 */
#include "SocialFixture.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// Registers three fake networks under their provider bits. Which of them count as logged in, and
// what they answer, is left to each test.
class SocialUserLookupTests : public SocialFixture {
protected:
    SocialUserLookupTests()
    {
        add(KIV::kFacebook, kFacebookCaps);
        add(KIV::kOpenFeint, kOpenFeintCaps);
        add(KIV::kGameCenter, kGameCenterCaps);
    }

    // A scripted answer arrives on a later pass, and a lookup may go through three networks one
    // after another; four passes leave room for the whole chain.
    void settle()
    {
        for (int i = 0; i < 4; ++i)
            advance(0);
    }
    // "bit operation id" of every call, Facebook first.
    std::vector<std::string> calls()
    {
        // The list is grouped by network, not by time, so it shows who was asked and for which id.
        std::vector<std::string> out;
        for (int bit : { KIV::kFacebook, KIV::kOpenFeint, KIV::kGameCenter })
            for (const auto& call : fakes[bit]->calls()) {
                // Some operations carry the id as an argument of their own, others inside a user
                // record; both are brought to the same text.
                const Value& user = call.arguments["user"];
                const std::string id = call.arguments.contains("userID") ? stringValueOf(call.arguments["userID"])
                                                                         : stringValueOf(user["userID"]);
                out.push_back(std::to_string(bit) + " " + call.operation + " " + id);
            }
        return out;
    }
    // An empty list makes an answer that succeeds but names nobody, which is a different case from
    // an error.
    static Answer users(std::vector<std::shared_ptr<KIVUser>> list)
    {
        Value array = Value::array();
        for (const auto& user : list)
            array.append(KIVUser::toValue(user));
        return Answer::nextPass({ { Value(KIVResult::kUsersKey), array } });
    }
    // One person with a different id on each network, so a recorded call also shows that the id
    // fits the network asked. A null garden name leaves only the play ID to show.
    static std::shared_ptr<BaseUserVO> everywhere(const char* garden = "Bamboo", const char* playId = "TS1")
    {
        return gameUser(
            "1", "fbm", "F", Value::array({ mapping("openfeint", "O"), mapping("gamecenter", "G") }), garden, playId);
    }
};

TEST_F(SocialUserLookupTests, TheNameIsAskedOfTheNetworksInPriorityUntilOneAnswers)
{
    struct Case {
        const char* name;
        int loggedIn;
        int loginMask;
        std::map<int, Answer> answers;
        std::shared_ptr<BaseUserVO> user;
        std::string label;
        std::vector<std::string> calls;
    };
    // A network without a login is passed over, but one that is logged in and missing from the
    // game's mask ends the search. With logins 1 | 4 and mask 4, Facebook stops it, and OpenFeint
    // is not asked although the mask holds it.
    const Case cases[] = {
        { "Facebook answers", 1 | 4, 1 | 4, { { 1, users({ networkUser(1, "F", "Li", "Bai") }) } }, everywhere(),
            "Li Bai", { "1 getUserByID F" } },
        { "an error moves on", 1 | 4, 1 | 4,
            { { 1, Answer::error(Fake::When::NextPass, 3, Value("down")) },
                { 4, users({ networkUser(4, "O", "", "Du") }) } },
            everywhere(), "Du", { "1 getUserByID F", "4 getUserByID O" } },
        { "no users moves on", 1 | 4, 1 | 4, { { 1, users({}) }, { 4, users({ networkUser(4, "O", "Wang") }) } },
            everywhere(), "Wang", { "1 getUserByID F", "4 getUserByID O" } },
        { "not logged in is skipped", 4, 1 | 4, { { 4, users({ networkUser(4, "O", "Wang") }) } }, everywhere(), "Wang",
            { "4 getUserByID O" } },
        { "logged in but not in the game's mask ends it", 1 | 4, 4, {}, everywhere(), "Bamboo", {} },
        { "exhausted keeps the garden name", 1 | 4 | 8, 1 | 4 | 8,
            { { 1, users({}) }, { 4, users({}) }, { 8, users({}) } }, everywhere(), "Bamboo",
            { "1 getUserByID F", "4 getUserByID O", "8 getUserByID G" } },
        { "exhausted without a garden name shows the play ID", 1, 1, { { 1, users({}) } }, everywhere(nullptr, "TS77"),
            "TS77", { "1 getUserByID F" } },
        { "the address book's identity asks nobody", 1 | 4 | 8, 1 | 4 | 8, {}, gameUser("1", "iphone", "555"), "Bamboo",
            {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a name pooled in one case could answer the next one, and the expected calls
        // would not be made.
        UserPool::install(nullptr);
        for (auto& [bit, fake] : fakes) {
            fake->clearCalls();
            fake->loggedIn = (c.loggedIn & bit) != 0;
            // A network the case does not script never answers, so asking it by mistake shows in
            // the calls and cannot supply a name.
            fake->script("getUserByID", c.answers.contains(bit) ? c.answers.at(bit) : Answer::never());
        }
        game->loginMask = c.loginMask;
        auto social = SocialUser::initWithBaseUser(c.user);
        auto label = std::make_shared<Label>();
        social->getProfileName(label);
        settle();
        EXPECT_EQ(label->text(), c.label);
        EXPECT_EQ(calls(), c.calls);
    }
}

// A name lookup mutes only its own answer: its key is known to the pool, other answers are not.
TEST_F(SocialUserLookupTests, OnlyItsOwnAnswerReachesALookup)
{
    fakes[1]->loggedIn = true;
    game->loginMask = 1;
    auto social = SocialUser::initWithBaseUser(everywhere());
    auto label = std::make_shared<Label>();
    social->getProfileName(label);
    // The key is an optional, and the next line dereferences it.
    ASSERT_TRUE(social->operationKeyName);
    EXPECT_TRUE(pool()->isNameLookupKey(*social->operationKeyName));

    // A collected answer under the manager's own key: the manager takes it, the lookup does not.
    auto answer = KIVResult::resultWithProvider(1, std::string("manager-login"),
        Value::array({ KIVUser::toValue(networkUser(1, "F", "Zhang")) }), Value(KIVResult::kUsersKey));
    // The collected result wraps the single network's result together with the list of providers
    // that answered, and carries an operation key of its own.
    auto other = std::make_shared<KIVResult>(
        std::vector<Value> { KIVResult::toValue(answer) }, std::vector<Value> { Value(1) });
    other->operationKey = "manager-login";
    EXPECT_FALSE(pool()->isNameLookupKey("manager-login"));
    NotificationCenter::defaultCenter().post(KIV::kGetFriendsComplete, nullptr, KIVResult::toValue(other));
    EXPECT_EQ(label->text(), "Bamboo");
    EXPECT_EQ(social->user, nullptr);

    // The same object is posted again with only the key changed, so it is the key alone that lets
    // the answer through.
    other->operationKey = social->operationKeyName;
    NotificationCenter::defaultCenter().post(KIV::kGetFriendsComplete, nullptr, KIVResult::toValue(other));
    EXPECT_EQ(label->text(), "Zhang");
    // Besides filling the label, the accepted answer enters the network user into the pool under
    // its key.
    EXPECT_NE(pool()->getKIVUserForSocialKey("Id=F,Type=fbm"), nullptr);
}

// The photo comes from the first logged-in network the game's mask holds, is cached under the
// network user's key (else the game user's id there) and shown once in the avatar.
TEST_F(SocialUserLookupTests, ThePhotoIsFetchedCachedAndShownOnce)
{
    // Real PNG bytes are needed, since the answer is turned into an image before it is cached and
    // shown.
    auto png = Image::draw({ 3, 3 }, 1, [](GraphicsContext&) {})->pngData();
    const Answer photo = Answer::nextPass({ { Value(KIVResult::kImageDataKey), Value::bytes(*png) } });
    struct Case {
        const char* name;
        int loggedIn;
        int loginMask;
        std::map<int, Answer> answers;
        std::shared_ptr<KIVUser> network;
        std::vector<std::string> calls;
        const char* cachedUnder;
    };
    // A failed network hands on to the next, and the photo is then cached under the key of the one
    // that answered. As with names, logins 1 | 4 with mask 4 end the search at Facebook, so no
    // call is made.
    const Case cases[] = {
        { "Facebook", 1 | 4, 1 | 4, { { 1, photo } }, nullptr, { "1 getUserPhoto F" }, "Id=F,Type=fbm" },
        { "Facebook fails, OpenFeint answers", 1 | 4, 1 | 4,
            { { 1, Answer::error(Fake::When::NextPass, 5, Value("x")) }, { 4, photo } }, nullptr,
            { "1 getUserPhoto F", "4 getUserPhoto O" }, "Id=O,Type=openfeint" },
        { "not in the game's mask", 1 | 4, 4, {}, nullptr, {}, nullptr },
        { "Game Center photos are not asked for", 8, 8, {}, nullptr, {}, nullptr },
        { "a network user's own key", 1, 1, { { 1, photo } }, networkUser(1, "N", "Li"), { "1 getUserPhoto N" },
            "Id=N,Type=fbm" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Dropping the pool empties the photo cache, which the count of 1 or 0 below relies on.
        UserPool::install(nullptr);
        for (auto& [bit, fake] : fakes) {
            fake->clearCalls();
            fake->loggedIn = (c.loggedIn & bit) != 0;
            fake->script("getUserPhoto", c.answers.contains(bit) ? c.answers.at(bit) : Answer::never());
        }
        game->loginMask = c.loginMask;
        auto social = c.network ? SocialUser::initWithKIVuser(c.network) : SocialUser::initWithBaseUser(everywhere());
        auto container = std::make_shared<View>(Rect(0, 0, 64, 64));
        social->getProfilePicture(container, true);
        auto* shown = dynamic_cast<ImageView*>(container->viewWithTag(SocialUser::kPhotoTag));
        ASSERT_NE(shown, nullptr);
        // Taken before the passes run, so this is the placeholder shown until a photo arrives.
        auto before = shown->image();
        settle();
        EXPECT_EQ(calls(), c.calls);
        EXPECT_EQ(pool()->photoCount(), c.cachedUnder ? 1u : 0u);
        if (c.cachedUnder) {
            auto cached = pool()->photoForSocialKey(c.cachedUnder);
            ASSERT_NE(cached, nullptr);
            EXPECT_EQ(shown->image(), cached);
            // Once the photo is shown the lookup lets go of the image view, so a later answer has
            // nothing to draw into.
            EXPECT_EQ(social->imageView, nullptr);
            // Shown once: a later answer under the same key leaves the avatar as it is.
            auto late = KIVResult::resultWithProvider(
                1, social->operationKeyPhoto, Value::bytes(*png), Value(KIVResult::kImageDataKey));
            auto collected = std::make_shared<KIVResult>(
                std::vector<Value> { KIVResult::toValue(late) }, std::vector<Value> { Value(1) });
            collected->operationKey = social->operationKeyPhoto;
            NotificationCenter::defaultCenter().post(
                KIV::kGetUserPhotoComplete, nullptr, KIVResult::toValue(collected));
            // Images are compared as objects, so even equal bytes decoded a second time would be
            // noticed.
            EXPECT_EQ(shown->image(), cached);
        } else {
            // With no network asked, the placeholder has to stay.
            EXPECT_EQ(shown->image(), before);
        }
    }
}

// A tile reused for another person before the first person's photo arrived: the late photo is not
// drawn over the second person's avatar; the second person's own photo is.
TEST_F(SocialUserLookupTests, ALatePhotoStaysOutOfATileReusedForSomeoneElse)
{
    auto png = Image::draw({ 3, 3 }, 1, [](GraphicsContext&) {})->pngData();
    fakes[KIV::kFacebook]->loggedIn = true;
    // The network stays silent, so the test alone decides when each photo arrives and in which
    // order.
    fakes[KIV::kFacebook]->script("getUserPhoto", Answer::never());
    game->loginMask = KIV::kFacebook;
    // Posts a finished photo answer as if the network had sent it. The person's key is set on the
    // inner and on the outer result.
    auto photoArrives = [&](const SocialUser& person) {
        auto entry = KIVResult::resultWithProvider(
            KIV::kFacebook, person.operationKeyPhoto, Value::bytes(*png), Value(KIVResult::kImageDataKey));
        auto collected = std::make_shared<KIVResult>(
            std::vector<Value> { KIVResult::toValue(entry) }, std::vector<Value> { Value(KIV::kFacebook) });
        collected->operationKey = person.operationKeyPhoto;
        NotificationCenter::defaultCenter().post(KIV::kGetUserPhotoComplete, nullptr, KIVResult::toValue(collected));
    };
    auto tile = std::make_shared<View>(Rect(0, 0, 64, 64));
    auto first = SocialUser::initWithKIVuser(networkUser(1, "A", "An"));
    // Both people are on the same network, so the answers are told apart by their operation keys
    // and not by the provider.
    auto second = SocialUser::initWithKIVuser(networkUser(1, "B", "Bo"));
    first->getProfilePicture(tile, true);
    settle();
    second->getProfilePicture(tile, true);
    settle();
    ASSERT_TRUE(first->operationKeyPhoto && second->operationKeyPhoto);
    // Looked up only after the second call, because that call replaces the first person's avatar
    // and its photo view in the tile.
    auto* shown = dynamic_cast<ImageView*>(tile->viewWithTag(SocialUser::kPhotoTag));
    ASSERT_NE(shown, nullptr);
    const auto placeholder = shown->image();

    photoArrives(*first);
    EXPECT_EQ(shown->image(), placeholder) << "the first person's photo stays out of the second's avatar";
    photoArrives(*second);
    EXPECT_NE(shown->image(), placeholder);
    // The tile must show the very image that was cached under the second person's key.
    EXPECT_EQ(shown->image(), pool()->photoForSocialKey("Id=B,Type=fbm"));
}

} // namespace
} // namespace tessaly::test
