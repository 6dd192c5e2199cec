/*
 * Drives the address book provider, and its second variant, over a contacts file and a scripted
 * message composer. The fixture installs the composer and writes the contacts before a provider is
 * made. Calls are answered by notifications, which a test fetches with take() or reads from
 * `posted`. The composer's own results come in after advance(0), so an invitation takes two steps.
 * What would have been sent is read from the shared composer script, while codes, keys and user
 * IDs are read from the answers.
 */
#include "ProviderFixture.h"

#include "foundation/PropertyList.h"
#include "foundation/UserDefaults.h"
#include "services/fakes/FakeMessageComposer.h"
#include "social/network/KIVAddressBookProvider.h"
#include "social/network/KIVInviteInfo.h"
#include "social/network/KIVPostInfo.h"
#include "social/network/KIVProviderInfo.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tessaly::test {
namespace {

using Mail = MessageComposer::MailResult;
using Text = MessageComposer::TextResult;
using ABP = KIVAddressBookProvider;

Value abPhone(const char* label, const char* number)
{
    return Value::dictionary({ { "label", Value(label) }, { "number", Value(number) } });
}
Value abPerson(int id, const char* first, std::vector<Value> phones, std::vector<Value> emails, const char* photo = "")
{
    Value p
        = Value::dictionary({ { "id", Value::integer(id) }, { "firstName", Value(first) }, { "lastName", Value("Lin") },
            { "phones", Value::array(std::move(phones)) }, { "emails", Value::array(std::move(emails)) } });
    // A person without a photo has no such key at all, rather than an empty one.
    if (*photo)
        p.set("photo", Value(photo));
    return p;
}

class AddressBookProvider : public ProviderFixture {
protected:
    AddressBookProvider()
    {
        // install() hands back the factory it replaces, which the destructor puts back so that
        // later tests do not get this script.
        previous = FakeMessageComposer::install(composer);
        // The contacts file the developer setting names, in the application home.
        Value people = Value::array({
            abPerson(1, "Ann", { abPhone("main", "100"), abPhone("iPhone", "101"), abPhone("mobile", "102") }, {},
                "ann.png"),
            abPerson(2, "Bo", { abPhone("mobile", "202"), abPhone("main", "200") }, {}),
            abPerson(3, "Cy", { abPhone("home", "300") }, {}),
            abPerson(4, "Di", {}, { Value("di@a.tw"), Value("di@b.tw") }),
            abPerson(5, "Ed", { abPhone("mobile", "502") }, { Value("ed@a.tw") }),
            Value("not a person"),
        });
        // The list ends with a plain string among the dictionaries: the reader has to pass over an
        // entry that is not a person.
        EXPECT_TRUE(PropertyList::writeFile(home.root() / "people.plist", people, PropertyList::Format::Xml).ok());
        // These four bytes are the whole photo; the photo test counts them.
        std::ofstream(home.root() / "ann.png", std::ios::binary) << "PNG!";
        UserDefaults::standardUserDefaults()->setString("people.plist", AddressBook::kContactsFileSetting);
    }
    ~AddressBookProvider() override { MessageComposer::installFactory(previous); }

    // Replaces the provider in the member that user() and the tests work on. A new one starts
    // without any invited users, which the loop over the composer's ends relies on.
    std::shared_ptr<ABP> make(bool second = false)
    {
        provider = second ? std::make_shared<KIVAddressBook2Provider>() : std::make_shared<ABP>();
        return provider;
    }
    // Fetches a user through the provider itself and takes the answer out of `posted`, so a test's
    // later take() or count is not disturbed by it. Call make() first.
    std::shared_ptr<KIVUser> user(const std::string& id)
    {
        provider->getUserByID(id, "u");
        auto found = KIVUser::from(take()["user"]);
        return found;
    }
    // A full invitation with HTML in the body and an attachment, so that one object serves for
    // mails and texts alike.
    static std::shared_ptr<KIVInviteInfo> invite()
    {
        auto info = std::make_shared<KIVInviteInfo>();
        info->postInfo = std::make_shared<KIVPostInfo>();
        info->postInfo->subject = "Come and play";
        info->postInfo->body = "<b>My garden</b>";
        info->imageData = std::vector<std::uint8_t> { 1, 2 };
        info->imageMimeType = "image/png";
        info->imageName = "MyGarden";
        return info;
    }

    std::shared_ptr<FakeMessageComposer::Script> composer = std::make_shared<FakeMessageComposer::Script>();
    // Holds the replaced factory for the length of the test.
    MessageComposer::Factory previous;
    std::shared_ptr<ABP> provider;
};

TEST_F(AddressBookProvider, ContactsFileMakesUsersOfPeopleWithAUsableAddress)
{
    make();
    EXPECT_EQ(provider->getInfo()->provider, 2);
    EXPECT_EQ(provider->getInfo()->caps, 0x8184);
    // The count includes Cy, who has no usable address and is not found as a user below; the plain
    // string is not counted.
    EXPECT_EQ(provider->numberOfUsers(), 5);
    struct Case {
        const char* id;
        const char* text; // "" none
        const char* mail;
    };
    // Ann lists main, iPhone and mobile, and the iPhone's 101 is taken although main comes first.
    // Bo's mobile 202 wins over main in the same way. Di has two mail addresses, and the first is
    // used.
    for (const Case& c : { Case { "1", "101", "" }, Case { "2", "202", "" }, Case { "4", "", "di@a.tw" },
             Case { "5", "502", "ed@a.tw" } }) {
        SCOPED_TRACE(c.id);
        auto found = user(c.id);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->associatedProvider, 2);
        // Type 4 asks for the number for texts, type 2 for the mail address.
        EXPECT_EQ(found->getContactDataForCommunicationType(4).value_or(""), c.text);
        EXPECT_EQ(found->getContactDataForCommunicationType(2).value_or(""), c.mail);
    }
    // Three ways to be missing with one answer: 3 is in the file but has just a home phone, 99 is
    // not in the file, and x is no number.
    for (const char* missing : { "3", "99", "x" }) {
        provider->getUserByID(missing, "k");
        auto p = take();
        EXPECT_EQ(p.code(), 4) << missing;
        EXPECT_EQ(p.error(), "\"User not found\"") << missing;
    }
    provider->getUsersWithFilter(1, nullptr, "list");
    EXPECT_EQ(idsOf(take()["users"]), (std::vector<std::string> { "1", "2", "4", "5" }));
    // The lower-case name finds Di, so the case of letters does not count, and the first name is
    // enough without Lin.
    provider->getUserByName("di", nullptr, "n");
    EXPECT_EQ(KIVUser::from(take()["user"])->userID, "4");
    // A search by name leaves Cy out just as the search by id does.
    provider->getUserByName("Cy", nullptr, "n");
    EXPECT_EQ(take().code(), 4);
}

TEST_F(AddressBookProvider, WithoutMailContactsCarryOnlyPhonesAndAnEmailInviteIsUnsupported)
{
    // Set before make(), so the provider finds no mail from its start.
    composer->canSendMail = false;
    make();
    provider->getUsersWithFilter(1, nullptr, "list");
    // Di had nothing but mail addresses and drops out. Ed stays with his number 502, though
    // without his mail address.
    EXPECT_EQ(idsOf(take()["users"]), (std::vector<std::string> { "1", "2", "5" }));
    auto ed = user("5");
    EXPECT_FALSE(ed->getContactDataForCommunicationType(2));
    provider->sendInviteToUser(ed, 2, invite(), "inv");
    auto p = take();
    EXPECT_EQ(p.code(), 3);
    EXPECT_EQ(p.error(), "\"Unknown communication type or system not configured for that type\"");
    // A type that does not exist gets the same code 3 as a known type that the device cannot
    // serve.
    provider->sendInviteToUser(ed, 9, invite(), "inv2");
    EXPECT_EQ(take().code(), 3);
    EXPECT_TRUE(composer->mails.empty());
}

TEST_F(AddressBookProvider, SeveralUsersGoInBlindCopyAndOneUserInTo)
{
    make();
    auto di = user("4"), ed = user("5");
    // The script holds one end for each mail to come, so two mails need two entries.
    composer->mailEnds = { Mail::Sent, Mail::Sent };
    provider->sendInviteToUsers({ di, ed }, 2, invite(), "many");
    // Lets the first composer end and its answer be posted before the second invitation is opened.
    advance(0);
    provider->sendInviteToUser(di, 2, invite(), "one");
    advance(0);
    ASSERT_EQ(composer->mails.size(), 2u);
    // Blind copy keeps the invited people from seeing one another's addresses; a single recipient
    // has no one to be hidden from.
    EXPECT_EQ(composer->mails[0].bccRecipients, (std::vector<std::string> { "di@a.tw", "ed@a.tw" }));
    EXPECT_TRUE(composer->mails[0].toRecipients.empty());
    EXPECT_EQ(composer->mails[0].subject, "Come and play");
    EXPECT_EQ(composer->mails[0].attachmentFileName, "MyGarden");
    EXPECT_EQ(composer->mails[1].toRecipients, (std::vector<std::string> { "di@a.tw" }));
    EXPECT_EQ(composer->dismissed.size(), 2u);
    ASSERT_EQ(posted.size(), 2u);
    // The answer's key differs too: an array under userIDs for several users, one string under
    // userID for a single user.
    EXPECT_EQ(idsOf(posted[0].result->objectForKey(Value("userIDs"))), (std::vector<std::string> { "4", "5" }));
    EXPECT_EQ(posted[1].result->objectForKey(Value("userID")).asString(), "4");
    // user() below reads its answers from the same list, so the two old ones must go first.
    posted.clear();

    composer->textEnds = { Text::Sent };
    provider->sendInviteToUsers({ user("1"), user("4") }, 4, invite(), "sms");
    advance(0);
    ASSERT_EQ(composer->texts.size(), 1u);
    // Di has no number and is left out, while the text still goes to Ann.
    EXPECT_EQ(composer->texts[0].recipients, (std::vector<std::string> { "101" }));
    EXPECT_EQ(composer->texts[0].body, "<b>My garden</b>");
}

TEST_F(AddressBookProvider, ComposerEndsBecomeCodesAndOnlyASentInvitationMarksUsers)
{
    struct Case {
        const char* name;
        bool mail;
        Mail mailEnd;
        Text textEnd;
        int code;
    };
    // A saved draft has not been sent, so it gets 6 like a cancelled mail. A failure gives 5, and
    // Sent alone gives 0.
    for (const Case& c : { Case { "mail cancelled", true, Mail::Cancelled, {}, 6 },
             Case { "mail failed", true, Mail::Failed, {}, 5 }, Case { "mail saved", true, Mail::Saved, {}, 6 },
             Case { "mail sent", true, Mail::Sent, {}, 0 }, Case { "text cancelled", false, {}, Text::Cancelled, 6 },
             Case { "text failed", false, {}, Text::Failed, 5 }, Case { "text sent", false, {}, Text::Sent, 0 } }) {
        SCOPED_TRACE(c.name);
        // A new provider for each case; otherwise Ed would stay marked after the sent mail, and
        // the text cases would count wrongly.
        make();
        auto ed = user("5");
        if (c.mail)
            composer->mailEnds = { c.mailEnd };
        else
            composer->textEnds = { c.textEnd };
        provider->sendInviteToUsers({ ed }, c.mail ? 2 : 4, invite(), "k");
        // The invitation is open but has no result yet: the answer waits for the clock.
        EXPECT_TRUE(posted.empty());
        advance(0);
        auto p = take();
        EXPECT_EQ(p.name, KIVProviderNotification::kSendInviteComplete);
        EXPECT_EQ(p.code(), c.code);
        EXPECT_EQ(p.key(), "k");
        EXPECT_EQ(ed->invited, c.code == 0);
        // The same list of IDs sits under a different key: userIDs after a success, error after
        // anything else.
        EXPECT_EQ(idsOf(p[c.code ? "error" : "userIDs"]), (std::vector<std::string> { "5" }));
        provider->getUsersWithFilter(8, nullptr, "uninvited");
        // Four contacts are usable, so the filter for the uninvited gives 3 once Ed is marked and
        // 4 otherwise.
        EXPECT_EQ(idsOf(take()["users"]).size(), c.code == 0 ? 3u : 4u);
    }
}

TEST_F(AddressBookProvider, AnInvitationWithNothingToSendLeavesNoPendingUser)
{
    make();
    auto bo = user("2"), di = user("4");
    // Bo has phones but no mail address, so no recipient remains and the answer comes at once,
    // without a composer.
    provider->sendInviteToUsers({ bo }, 2, invite(), "none");
    auto p = take();
    EXPECT_EQ(p.code(), 2);
    EXPECT_EQ(p.error(), "\"No users found with valid contact data to invite\"");
    // A user object made by hand is not enough: the provider looks for the ID among its own users,
    // and 77 is not there.
    auto stranger = std::make_shared<KIVUser>();
    stranger->userID = "77";
    provider->sendInviteToUser(stranger, 2, invite(), "stranger");
    EXPECT_EQ(take().error(), "\"Can't find cached entry for this user\"");
    composer->mailEnds = { Mail::Sent };
    provider->sendInviteToUser(di, 2, invite(), "di");
    advance(0);
    // The answer names Di alone, so neither Bo nor the stranger was left waiting from the refused
    // attempts.
    EXPECT_EQ(take()["userID"].asString(), "4");
    EXPECT_EQ(composer->mails.back().toRecipients, (std::vector<std::string> { "di@a.tw" }));
}

TEST_F(AddressBookProvider, FreeformPhotoAndCancel)
{
    make();
    composer->mailEnds = { Mail::Sent };
    // The address is given directly and belongs to no contact; the answer therefore carries an
    // address instead of a user ID.
    provider->sendInviteFreeformWithCommunicationType(2, "zoe@c.tw", invite(), "free");
    advance(0);
    auto p = take();
    EXPECT_EQ(p.name, KIVProviderNotification::kSendFreeformInviteComplete);
    EXPECT_EQ(p["address"].asString(), "zoe@c.tw");

    provider->getUserPhoto(user("1"), "photo");
    p = take();
    EXPECT_EQ(p.code(), 0);
    EXPECT_EQ(p["imgData"].asBytes().size(), 4u);
    // Bo has no photo. The answer still says whose photo was asked for, but carries no bytes.
    provider->getUserPhoto(user("2"), "photo");
    p = take();
    EXPECT_EQ(p.code(), 4);
    EXPECT_EQ(p["userID"].asString(), "2");
    EXPECT_FALSE(p.result->objectForKey(Value("imgData")).isBytes());

    // The one scripted end was used up by the freeform mail, so this composer stays open and can
    // be cancelled.
    provider->sendInviteToUser(user("4"), 2, invite(), "open");
    EXPECT_EQ(provider->cancelOperationWithKey("open"), 0);
    // The first cancel has removed the operation, so the same key is unknown now.
    EXPECT_EQ(provider->cancelOperationWithKey("open"), 4);
    // One for the freeform mail that ended, one for the composer closed by the cancel.
    EXPECT_EQ(composer->dismissed.size(), 2u);
    // An end that arrives after the cancel must not post an answer for an operation that is gone.
    FakeMessageComposer::finish(*composer, 0, Mail::Sent);
    advance(0);
    EXPECT_TRUE(posted.empty());
}

// The second book offers the same abilities but must put its own number, 32, on the result and on
// each user, so that answers can be told apart from those of provider 2.
TEST_F(AddressBookProvider, TheSecondBookAnswersToBit32)
{
    make(true);
    EXPECT_EQ(provider->getInfo()->provider, 32);
    EXPECT_EQ(provider->getInfo()->providerName, "Address Book");
    EXPECT_EQ(provider->getInfo()->caps, 0x8184);
    provider->getUsersWithFilter(1, nullptr, "k");
    auto p = take();
    EXPECT_EQ(p.result->associatedProvider, 32);
    for (const auto& item : p["users"].items())
        EXPECT_EQ(KIVUser::from(item)->associatedProvider, 32);
}

} // namespace
} // namespace tessaly::test
