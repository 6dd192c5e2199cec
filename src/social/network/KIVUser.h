#pragma once

#include "foundation/Result.h"
#include "foundation/Value.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class KIVInviteInfo;

// One person on one network, with the contact addresses through which the person can be invited.
// A record, so that users travel inside a provider's answer ("user", "users"). The per-user
// operations go through the facade to the user's own provider and answer a key or none.
class KIVUser : public Record, public std::enable_shared_from_this<KIVUser> {
public:
    static constexpr const char* kClassName = "KIVUser";
    // Communication types of a contact (and of an invitation).
    static constexpr int kEmail = 2;
    static constexpr int kTextMessage = 4;

    // Archive keys.
    static constexpr const char* kUserIDKey = "userID";
    static constexpr const char* kFirstNameKey = "firstName";
    static constexpr const char* kLastNameKey = "lastName";
    static constexpr const char* kInvitedKey = "invited";
    static constexpr const char* kAssociatedProviderKey = "associatedProvider";

    std::string userID;
    // The network the user came from; 16 until known (which reaches the address book first).
    int associatedProvider = 16;
    std::string firstName;
    std::string lastName;
    bool invited = false;

    // Stores the contact under the type, replacing an earlier one.
    void setContactData(const std::string& contact, int communicationType);
    std::optional<std::string> getContactDataForCommunicationType(int communicationType) const;
    std::vector<std::string> getAllContactData() const;

    // User operations; each answers its operation key, or none when the user's provider cannot.
    std::optional<std::string> getUserPhoto();
    // Filter bit 4 searches by name; any other filter lists.
    std::optional<std::string> getFriendsWithFilter(int filter, const std::string& name);
    std::optional<std::string> inviteWithCommunicationType(
        int communicationType, const std::shared_ptr<KIVInviteInfo>& inviteInfo);
    std::optional<std::string> like();
    std::optional<std::string> likeImage(const std::string& imageID);

    // The keyed property-list form: the five fields, never the contacts.
    Value encodeWithCoder() const;
    // A user from its keyed form; a value that is not one is an error, and a missing or mistyped
    // field keeps its default.
    static Result<std::shared_ptr<KIVUser>> initWithCoder(const Value& archive);

    std::string description() const;

    // A typed object carrying the user, its archived fields readable as members.
    static Value toValue(const std::shared_ptr<KIVUser>& user);
    static std::shared_ptr<KIVUser> from(const Value& value) { return value.recordAs<KIVUser>(); }

private:
    std::map<int, std::string> m_contacts;
};

} // namespace tessaly
