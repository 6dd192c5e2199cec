/*
 * Stores a person's contact addresses and archived fields, and turns the per-user operations into
 * requests to the provider the person belongs to. The operations share one helper, which finds the
 * provider, checks its capabilities, takes an operation key from the facade and then makes the
 * provider call with that key. The caller gets back the key or none, while the provider's answer
 * travels separately and is matched by the key. Archiving covers five plain fields, and the same
 * keyed form supplies the readable members when a user is wrapped as a value.
 */
#include "social/network/KIVUser.h"

#include "social/network/KIV.h"
#include "social/network/KIVProvider.h"

#include <fmt/format.h>

namespace tessaly {

void KIVUser::setContactData(const std::string& contact, int communicationType)
{
    m_contacts[communicationType] = contact;
}

std::optional<std::string> KIVUser::getContactDataForCommunicationType(int communicationType) const
{
    auto it = m_contacts.find(communicationType);
    if (it == m_contacts.end())
        return std::nullopt;
    return it->second;
}

std::vector<std::string> KIVUser::getAllContactData() const
{
    std::vector<std::string> all;
    // The map is ordered by type, so an e-mail address (2) comes before a text message number (4)
    // whichever was stored first.
    for (const auto& [type, contact] : m_contacts)
        all.push_back(contact);
    return all;
}

// ---- User operations: the user's own provider, when it has every capability of the operation.

namespace {

// Both checks come before the key is taken, so a refused operation registers nothing with the
// facade. The key has to exist before the call runs, because a provider may answer inside it. The
// call also finishes before this returns, which lets the callers' lambdas capture their arguments
// by reference.
template <class Call>
std::optional<std::string> askUsersProvider(const KIVUser& user, int capabilities, Call call, bool byName = false)
{
    KIV& facade = KIV::sharedInstance();
    auto provider = facade._getProviderWithUser(user);
    // Every requested bit must be present: with a mask of 6, a provider offering 4 gives 4 & 6 = 4
    // and is refused.
    if (!provider || (KIV::capsOf(*provider) & capabilities) != capabilities)
        return std::nullopt;
    if (byName && !provider->searchesUsersByName())
        return std::nullopt; // it would never answer
    std::string key = facade._addToDistributedResultWithUser(*provider);
    call(*provider, key);
    return key;
}

} // namespace

std::optional<std::string> KIVUser::getUserPhoto()
{
    // shared_from_this needs a user owned by a shared_ptr and throws std::bad_weak_ptr otherwise.
    // It runs before the provider is looked up, so this holds even for an operation that would be
    // refused.
    return askUsersProvider(
        *this, KIV::kCapUserPhoto, [self = shared_from_this()](KIVProvider& provider, const std::string& key) {
            provider.getUserPhoto(self, key);
        });
}

std::optional<std::string> KIVUser::getFriendsWithFilter(int filter, const std::string& name)
{
    return askUsersProvider(
        *this, KIV::kCapFriends | KIV::kCapCurrentUser,
        [self = shared_from_this(), filter, &name](KIVProvider& provider, const std::string& key) {
            // This is a bit test, so a filter that combines the name bit with others still goes to
            // the name search, which is not given the other bits.
            if (filter & KIV::kFilterByName)
                provider.getUserByName(name, self, key);
            else
                provider.getUsersWithFilter(filter, self, key);
        },
        (filter & KIV::kFilterByName) != 0);
}

std::optional<std::string> KIVUser::inviteWithCommunicationType(
    int communicationType, const std::shared_ptr<KIVInviteInfo>& inviteInfo)
{
    return askUsersProvider(*this, KIV::kCapInvites,
        [self = shared_from_this(), communicationType, &inviteInfo](KIVProvider& provider, const std::string& key) {
            provider.sendInviteToUser(self, communicationType, inviteInfo, key);
        });
}

std::optional<std::string> KIVUser::like()
{
    return askUsersProvider(*this, KIV::kCapLikeUser,
        [self = shared_from_this()](KIVProvider& provider, const std::string& key) { provider.likeUser(self, key); });
}

std::optional<std::string> KIVUser::likeImage(const std::string& imageID)
{
    return askUsersProvider(*this, KIV::kCapLikeUserImage,
        [self = shared_from_this(), &imageID](
            KIVProvider& provider, const std::string& key) { provider.likeUserImage(self, imageID, key); });
}

// ---- Archiving

Value KIVUser::encodeWithCoder() const
{
    return Value::dictionary({ { kUserIDKey, userID }, { kFirstNameKey, firstName }, { kLastNameKey, lastName },
        { kInvitedKey, invited }, { kAssociatedProviderKey, associatedProvider } });
}

Result<std::shared_ptr<KIVUser>> KIVUser::initWithCoder(const Value& archive)
{
    if (!archive.isDictionary())
        return Result<std::shared_ptr<KIVUser>>::failure("a social user's archive is not a keyed value");
    auto user = std::make_shared<KIVUser>();
    // The type is tested before the accessor is used, so an id archived as a number counts as
    // missing and userID stays empty.
    if (const Value* id = archive.find(kUserIDKey); id && id->isString())
        user->userID = id->asString();
    if (const Value* first = archive.find(kFirstNameKey); first && first->isString())
        user->firstName = first->asString();
    if (const Value* last = archive.find(kLastNameKey); last && last->isString())
        user->lastName = last->asString();
    if (const Value* invited = archive.find(kInvitedKey); invited && invited->isBool())
        user->invited = invited->asBool();
    if (const Value* provider = archive.find(kAssociatedProviderKey); provider && provider->isInteger())
        user->associatedProvider = int(provider->asInt());
    return user;
}

std::string KIVUser::description() const
{
    return fmt::format("[KIVUser] userID: {}, firstName: {}, lastName: {}, invited: {}, provider: {}", userID,
        firstName, lastName, invited ? 1 : 0, associatedProvider);
}

Value KIVUser::toValue(const std::shared_ptr<KIVUser>& user)
{
    if (!user)
        return {};
    // The members are a snapshot of the fields taken now, while the attached record is the user
    // itself, so from() gives back the same object with its contacts.
    return Value::object(kClassName, user->encodeWithCoder().entries(), user);
}

} // namespace tessaly
