/*
 * Turns the device's contacts into users and sends invitations through the mail and text
 * composers. Lookups and photos are answered within the call. An invitation first puts its target
 * into the pending fields, then shows a composer and is answered when that composer ends. The
 * pending fields belong to the provider and not to an operation key, so they have to be empty
 * again before the next invitation starts. Users are made once per contact and shared, which is
 * how the invited mark is seen by later listings.
 */
#include "social/network/KIVAddressBookProvider.h"

#include "server/Logger/TraceLog.h"
#include "social/network/KIVInviteInfo.h"
#include "social/network/KIVPostInfo.h"
#include "social/network/KIVProviderInfo.h"
#include "social/network/KIVResult.h"
#include "social/network/KIVUser.h"

#include <fmt/format.h>

namespace tessaly {

namespace {

namespace Notes = KIVProviderNotification;

constexpr int kFilterNotInvited = 8;

// Accepts text of at most ten characters that is a number to its last character: "12a" stops the
// conversion after 2 of 3 characters and gives none. The freeform user's ID "DUMMY USER" has
// exactly ten characters and passes the length test, but stol throws on it.
std::optional<int> recordIDOf(const std::string& text)
{
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    std::size_t used = 0;
    try {
        long id = std::stol(text, &used);
        if (used != text.size())
            return std::nullopt;
        return int(id);
    } catch (...) {
        // stol throws on text that does not start with a number and on one too large for a long.
        // Both simply mean that no such record exists, so the callers answer "not found" and no
        // exception leaves the provider.
        return std::nullopt;
    }
}

Value idsValue(const std::vector<std::shared_ptr<KIVUser>>& users)
{
    std::vector<Value> ids;
    for (const auto& user : users)
        ids.push_back(Value(user->userID));
    return Value::array(std::move(ids));
}

} // namespace

// Members are initialised in the order of their declaration, so m_book has to stay declared before
// m_allPeople, which is read from it.
KIVAddressBookProvider::KIVAddressBookProvider()
    : m_book(AddressBook::create())
    , m_allPeople(m_book->allPeople())
    , m_composer(MessageComposer::create())
{
}

// Built on the first request and then kept. It must not move into the constructor: there the
// virtual getProviderID() would still give 2 for the subclass that answers to bit 32.
std::shared_ptr<KIVProviderInfo> KIVAddressBookProvider::getInfo()
{
    if (!info) {
        info = std::make_shared<KIVProviderInfo>();
        info->provider = getProviderID();
        info->providerName = kProviderName;
        // 0x8184 is 0x8000 + 0x100 + 0x80 + 0x4, in the facade's bits: user photos, freeform
        // invites, invites and friends.
        info->caps = kCapabilities;
    }
    return info;
}

// The cache is keyed by the record ID as text, and a second call for the same person returns the
// same object. A person without a usable address is not cached and is examined again on the next
// call.
std::shared_ptr<KIVUser> KIVAddressBookProvider::getKIVUserFromABRecord(const AddressBookPerson& person)
{
    std::string id = fmt::format("{}", person.recordID);
    if (auto cached = m_userCache.find(id); cached != m_userCache.end())
        return cached->second;
    auto user = std::make_shared<KIVUser>();
    user->userID = id;
    user->associatedProvider = getProviderID();
    user->firstName = person.firstName;
    user->lastName = person.lastName;
    user->invited = false;
    // What the device can send is asked when the user is made, and the cached user keeps the
    // outcome.
    if (m_composer->canSendText()) {
        std::optional<std::string> main, mobile, iPhone;
        // Numbers under other labels are passed over, and of two numbers with the same label the
        // later one wins.
        for (const auto& [label, number] : person.phones) {
            if (label == AddressBookPerson::kMainLabel)
                main = number;
            else if (label == AddressBookPerson::kMobileLabel)
                mobile = number;
            else if (label == AddressBookPerson::kIPhoneLabel)
                iPhone = number;
        }
        // The order of preference is iPhone, mobile, main: a person with a main and a mobile
        // number gets the mobile one.
        if (auto number = iPhone ? iPhone : mobile ? mobile : main)
            user->setContactData(*number, KIVUser::kTextMessage);
    }
    if (m_composer->canSendMail() && !person.emails.empty())
        user->setContactData(person.emails.front(), KIVUser::kEmail);
    if (!user->getContactDataForCommunicationType(KIVUser::kEmail)
        && !user->getContactDataForCommunicationType(KIVUser::kTextMessage))
        return nullptr;
    m_userCache[id] = user;
    return user;
}

// On success `key` names the entry that holds the value. On an error the value itself is the
// payload and `key` goes unused, which is why callers pass "" there.
std::shared_ptr<KIVResult> KIVAddressBookProvider::packageResult(
    const Value& value, const char* key, int errorCode, const std::string& operationKey) const
{
    if (errorCode == 0)
        return KIVResult::resultWithProvider(getProviderID(), operationKey, value, Value(key));
    return KIVResult::errorResultWithProvider(getProviderID(), operationKey, errorCode, value);
}

// An ID that is no number, an unknown record and a person without a usable address all end in the
// same error 4.
void KIVAddressBookProvider::getUserByID(const std::string& userId, const std::string& operationKey)
{
    std::shared_ptr<KIVUser> user;
    if (auto id = recordIDOf(userId))
        for (const auto& person : m_allPeople)
            if (person.recordID == *id) {
                user = getKIVUserFromABRecord(person);
                break;
            }
    if (!user)
        return answer(
            Notes::kGetUsersComplete, packageResult(Value(kUserNotFoundMessage), "", kErrNotFound, operationKey));
    answer(Notes::kGetUsersComplete, packageResult(KIVUser::toValue(user), KIVResult::kUserKey, 0, operationKey));
}

// Takes the first person the book returns for the name; further matches are not tried.
void KIVAddressBookProvider::getUserByName(
    const std::string& name, const std::shared_ptr<KIVUser>&, const std::string& operationKey)
{
    std::shared_ptr<KIVUser> user;
    auto found = m_book->peopleWithName(name);
    if (!found.empty())
        user = getKIVUserFromABRecord(found.front());
    if (!user)
        return answer(
            Notes::kGetUsersComplete, packageResult(Value(kUserNotFoundMessage), "", kErrNotFound, operationKey));
    answer(Notes::kGetUsersComplete, packageResult(KIVUser::toValue(user), KIVResult::kUserKey, 0, operationKey));
}

void KIVAddressBookProvider::getUsersWithFilter(int filter, const std::shared_ptr<KIVUser>&, const std::string& key)
{
    std::vector<Value> users;
    for (const auto& person : m_allPeople) {
        auto user = getKIVUserFromABRecord(person);
        // Filter 9 contains bit 8 and so leaves out the users already invited, while filter 1
        // lists them too. An empty list is still answered as a success.
        if (!user || ((filter & kFilterNotInvited) && user->invited))
            continue;
        users.push_back(KIVUser::toValue(user));
    }
    answer(Notes::kGetUsersComplete, packageResult(Value::array(std::move(users)), KIVResult::kUsersKey, 0, key));
}

void KIVAddressBookProvider::getUserPhoto(const std::shared_ptr<KIVUser>& user, const std::string& operationKey)
{
    std::string id = user ? user->userID : std::string();
    // Prepared with the user ID alone, so that an answer without a picture still tells which user
    // it is about; a thumbnail replaces it with a fuller result.
    auto result = KIVResult::resultWithProvider(getProviderID(), operationKey, Value(id), Value(KIVResult::kUserIDKey));
    std::optional<AddressBookPerson> person;
    if (auto record = recordIDOf(id))
        for (const auto& p : m_allPeople)
            if (p.recordID == *record)
                person = p;
    if (person && person->thumbnail) {
        result = KIVResult::resultWithProvider(getProviderID(), operationKey,
            { Value(id), Value(KIVResult::kUserIDKey), Value::bytes(*person->thumbnail),
                Value(KIVResult::kImageDataKey) });
    } else {
        result->errorCode = kErrNotFound;
    }
    answer(Notes::kGetUserPhotoComplete, result);
}

void KIVAddressBookProvider::sendInviteToUsers(const std::vector<std::shared_ptr<KIVUser>>& users,
    int communicationType, const std::shared_ptr<KIVInviteInfo>& inviteInfo, const std::string& operationKey)
{
    // The list is the target here. The null user passed on makes sendInviteTo skip both branches
    // that pick a single user.
    m_pendingMultiInviteUsers = users;
    sendInviteTo(nullptr, communicationType, inviteInfo, operationKey);
}

void KIVAddressBookProvider::sendInviteToUser(const std::shared_ptr<KIVUser>& user, int communicationType,
    const std::shared_ptr<KIVInviteInfo>& inviteInfo, const std::string& operationKey)
{
    sendInviteTo(user, communicationType, inviteInfo, operationKey);
}

void KIVAddressBookProvider::sendInviteFreeformWithCommunicationType(int communicationType, const std::string& address,
    const std::shared_ptr<KIVInviteInfo>& inviteInfo, const std::string& operationKey)
{
    auto user = std::make_shared<KIVUser>();
    user->userID = kFreeformUserID;
    user->associatedProvider = getProviderID();
    user->setContactData(address, communicationType);
    // Has to be set before sendInviteTo, which recognises the freeform user by this very pointer
    // and then needs no entry in the user cache.
    m_pendingFreeformInviteUser = user;
    sendInviteTo(user, communicationType, inviteInfo, operationKey);
}

// Settles the target, checks that the type can be sent and that addresses exist, then presents the
// composer. Each refusal goes through sendInviteDoneNotificationWithErrorCode, which also clears
// the pending fields, so a refused invitation leaves nothing behind.
void KIVAddressBookProvider::sendInviteTo(const std::shared_ptr<KIVUser>& user, int communicationType,
    const std::shared_ptr<KIVInviteInfo>& inviteInfo, const std::string& operationKey)
{
    // An ordinary user is replaced by the cached object with the same ID, so the invited mark
    // lands on the one that listings return. A user who is not in the cache leaves the field unset
    // and is refused with error 2 below.
    if (user && user == m_pendingFreeformInviteUser)
        m_pendingInviteUser = user;
    else if (user && !m_pendingMultiInviteUsers && m_userCache.count(user->userID))
        m_pendingInviteUser = m_userCache[user->userID];
    if (!m_pendingInviteUser && !m_pendingMultiInviteUsers)
        return sendInviteDoneNotificationWithErrorCode(kErrNothingToInvite, operationKey, kNoCachedUserMessage);

    // A type the device cannot send is told as such, before looking for addresses of that type.
    const bool mail = communicationType == KIVUser::kEmail && m_composer->canSendMail();
    const bool text = communicationType == KIVUser::kTextMessage && m_composer->canSendText();
    if (!mail && !text)
        return sendInviteDoneNotificationWithErrorCode(kErrUnsupportedType, operationKey, kUnsupportedTypeMessage);

    std::vector<std::string> recipients;
    std::vector<std::shared_ptr<KIVUser>> users;
    if (m_pendingInviteUser)
        users.push_back(m_pendingInviteUser);
    else
        users = *m_pendingMultiInviteUsers;
    // A user without an address of this type is left out and does not stop the rest: of three
    // users with one lacking an e-mail, two become recipients.
    for (const auto& each : users)
        if (each)
            if (auto contact = each->getContactDataForCommunicationType(communicationType))
                recipients.push_back(*contact);
    if (recipients.empty())
        return sendInviteDoneNotificationWithErrorCode(kErrNothingToInvite, operationKey, kNoRecipientsMessage);

    const KIVPostInfo* post = inviteInfo ? inviteInfo->postInfo.get() : nullptr;
    // A composer may end after the provider is gone. The callbacks hold this weak reference and
    // return before touching `this` once it has expired.
    std::weak_ptr<bool> alive = m_alive;
    std::uint64_t handle = 0;
    if (mail) {
        // A list of users, even a list of one, goes into the bcc field, so the recipients do not
        // see each other's addresses. A single or freeform user goes into the To field.
        MailDraft draft;
        draft.subject = post ? post->subject : std::string();
        draft.htmlBody = post ? post->body : std::string();
        // The attachment needs data, type and file name together; if one is missing, the mail goes
        // out without it.
        if (inviteInfo && inviteInfo->imageData && inviteInfo->imageMimeType && inviteInfo->imageName) {
            draft.attachment = *inviteInfo->imageData;
            draft.attachmentMimeType = *inviteInfo->imageMimeType;
            draft.attachmentFileName = *inviteInfo->imageName;
        }
        (m_pendingMultiInviteUsers ? draft.bccRecipients : draft.toRecipients) = recipients;
        handle = m_composer->presentMail(draft, [this, alive, key = operationKey](MessageComposer::MailResult end) {
            if (alive.expired())
                return;
            using R = MessageComposer::MailResult;
            // A mail only saved as a draft went to nobody.
            composerKeyEnded(key, end == R::Sent ? 0 : end == R::Failed ? kErrFailed : kErrCancelled);
        });
    } else {
        TextDraft draft { post ? post->body : std::string(), recipients };
        handle = m_composer->presentText(draft, [this, alive, key = operationKey](MessageComposer::TextResult end) {
            if (alive.expired())
                return;
            using R = MessageComposer::TextResult;
            // Sent becomes 0, Failed becomes 5 and any other end 6.
            composerKeyEnded(key, end == R::Sent ? 0 : end == R::Failed ? kErrFailed : kErrCancelled);
        });
    }
    // Written once the composer is up, so composerKeyEnded finds the entry for an end reported
    // after the present call has returned.
    m_composers[operationKey] = handle;
}

// The entry in m_composers marks an invitation as open. Cancelling removes it, so an end reported
// afterwards is traced and dropped, and nothing is answered for a cancelled key.
void KIVAddressBookProvider::composerKeyEnded(const std::string& operationKey, int errorCode)
{
    auto it = m_composers.find(operationKey);
    if (it == m_composers.end()) {
        TRACE_LINE(kTraceErr, "operationKey for this compose controller not found! key={}", operationKey);
        return;
    }
    m_composer->dismiss(it->second);
    m_composers.erase(it);
    sendInviteDoneNotificationWithErrorCode(errorCode, operationKey);
}

void KIVAddressBookProvider::sendInviteDoneNotificationWithErrorCode(
    int errorCode, const std::string& operationKey, const char* message)
{
    const char* name = Notes::kSendInviteComplete;
    const char* entry = KIVResult::kUserIDKey;
    Value value;
    // The freeform case has to be tested first: sendInviteTo also sets m_pendingInviteUser for it,
    // and testing that one earlier would answer under the ordinary invitation's name with a user
    // ID in place of the address.
    if (m_pendingFreeformInviteUser) {
        name = Notes::kSendFreeformInviteComplete;
        entry = KIVResult::kAddressKey;
        auto address = m_pendingFreeformInviteUser->getAllContactData();
        value = Value(address.empty() ? std::string() : address.front());
    } else if (m_pendingMultiInviteUsers) {
        entry = KIVResult::kUserIDsKey;
        value = idsValue(*m_pendingMultiInviteUsers);
        if (errorCode == 0)
            for (const auto& user : *m_pendingMultiInviteUsers)
                if (user)
                    user->invited = true;
    } else if (m_pendingInviteUser) {
        value = Value(m_pendingInviteUser->userID);
        if (errorCode == 0)
            m_pendingInviteUser->invited = true;
    }
    if (message)
        value = Value(message);
    // Cleared before the answer, so that an invitation started in response to it neither meets the
    // old target nor loses its own.
    clearPending();
    answer(name, packageResult(value, entry, errorCode, operationKey));
}

// The three fields go together. A list left behind would keep the next single invitation from
// looking up its user, and a user left behind would be preferred to the next list.
void KIVAddressBookProvider::clearPending()
{
    m_pendingInviteUser.reset();
    m_pendingFreeformInviteUser.reset();
    m_pendingMultiInviteUsers.reset();
}

int KIVAddressBookProvider::cancelOperationWithKey(const std::string& operationKey)
{
    auto it = m_composers.find(operationKey);
    if (it == m_composers.end())
        return kErrNotFound;
    m_composer->dismiss(it->second);
    m_composers.erase(it);
    // No answer clears the target in this case, so it has to happen here, or the next invitation
    // would find it.
    clearPending();
    return 0;
}

} // namespace tessaly
