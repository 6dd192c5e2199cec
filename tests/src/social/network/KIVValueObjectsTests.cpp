/*
 * Checks the plain objects passed between game, facade and providers: their defaults, a user's
 * contact data, and the archive form of a user. The user is encoded to a property list, written as
 * bytes, read back and compared, and damaged archives are tried as well.
 */
#include "KIVFixture.h"

#include "foundation/PropertyList.h"
#include "social/network/KIVBoard.h"
#include "social/network/KIVInviteInfo.h"
#include "social/network/KIVPostInfo.h"
#include "social/network/KIVProviderInfo.h"
#include "social/network/KIVUser.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// The facade fixture is used here for its manual clock, which dates a new post.
class KIVValueObjects : public KIVFixture { };

TEST_F(KIVValueObjects, Defaults)
{
    // An unassigned user, board or provider info carries 16, the mask that selects all providers,
    // and not 0.
    KIVUser user;
    EXPECT_EQ(user.userID, "");
    EXPECT_EQ(user.associatedProvider, 16);
    EXPECT_EQ(user.firstName, "");
    EXPECT_EQ(user.lastName, "");
    EXPECT_FALSE(user.invited);
    EXPECT_TRUE(user.getAllContactData().empty());

    KIVBoard board;
    EXPECT_EQ(board.boardID, "");
    EXPECT_EQ(board.providerType, 16);
    EXPECT_EQ(board.title, "");

    // The post is dated by the run loop's clock.
    clock().setWallTime(1300000000.5);
    // The date is taken in the constructor, so the clock has to be set before this line.
    KIVPostInfo post;
    EXPECT_EQ(post.date, 1300000000.5);
    EXPECT_EQ(post.author, nullptr);
    EXPECT_EQ(post.board, nullptr);
    for (const std::string* text :
        { &post.subject, &post.body, &post.linkURL, &post.imageURL, &post.linkTitle, &post.linkBody })
        EXPECT_EQ(*text, "");

    KIVInviteInfo invite;
    EXPECT_EQ(invite.postInfo, nullptr);
    // The three image fields start as absent, not as empty values.
    EXPECT_FALSE(invite.imageData || invite.imageMimeType || invite.imageName);

    KIVProviderInfo info;
    EXPECT_EQ(info.provider, 16);
    EXPECT_EQ(info.providerName, "");
    EXPECT_EQ(info.caps, 0);
}

TEST_F(KIVValueObjects, ContactsArchivingAndDescription)
{
    auto user = std::make_shared<KIVUser>();
    user->userID = "1024";
    user->firstName = "Mei";
    user->lastName = "Lin";
    user->invited = true;
    user->associatedProvider = KIV::kAddressBook;
    user->setContactData("old@example.com", KIVUser::kEmail);
    // Contacts are kept one per communication type: this address replaces the one before, so with
    // the phone number there are two in the end. A type that was never set reads as none.
    user->setContactData("mei@example.com", KIVUser::kEmail);
    user->setContactData("555-0100", KIVUser::kTextMessage);
    EXPECT_EQ(user->getContactDataForCommunicationType(2), "mei@example.com");
    EXPECT_EQ(user->getContactDataForCommunicationType(4), "555-0100");
    EXPECT_EQ(user->getContactDataForCommunicationType(1), std::nullopt);
    EXPECT_EQ(user->getAllContactData().size(), 2u);
    EXPECT_EQ(user->description(), "[KIVUser] userID: 1024, firstName: Mei, lastName: Lin, invited: 1, provider: 2");

    // Through a property list and back: the five fields, no contacts.
    const Value archive = user->encodeWithCoder();
    EXPECT_EQ(archive.entries().keys(),
        (std::vector<std::string> { "userID", "firstName", "lastName", "invited", "associatedProvider" }));
    // Going through real bytes shows that the archive holds only values a property list can store.
    // Contacts are not encoded, so the restored user has none.
    auto bytes = PropertyList::toBinary(archive);
    ASSERT_TRUE(bytes) << bytes.error();
    auto read = PropertyList::fromBytes(*bytes);
    ASSERT_TRUE(read) << read.error();
    auto restored = KIVUser::initWithCoder(*read);
    ASSERT_TRUE(restored) << restored.error();
    EXPECT_EQ((*restored)->description(), user->description());
    EXPECT_TRUE((*restored)->getAllContactData().empty());
    EXPECT_EQ((*restored)->getContactDataForCommunicationType(2), std::nullopt);

    // A broken archive is an error; mistyped fields keep their defaults.
    EXPECT_FALSE(KIVUser::initWithCoder(Value("not a user")));
    // The top level must be a dictionary, but a single bad field is forgiven: the number 5 is no
    // string, so userID stays empty, while provider 8 is still read.
    auto partial = KIVUser::initWithCoder(Value::dictionary({ { "userID", 5 }, { "associatedProvider", 8 } }));
    ASSERT_TRUE(partial);
    EXPECT_EQ((*partial)->userID, "");
    EXPECT_EQ((*partial)->associatedProvider, 8);
}

} // namespace
} // namespace tessaly::test
