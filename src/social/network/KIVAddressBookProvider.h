#pragma once

#include "services/AddressBook.h"
#include "social/network/KIVProvider.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// The device's address book as a network (bit 2): every person with an e-mail address or a phone
// number the device can use is a user; invitations go out through the mail and text-message
// composers and are answered with the composer's end. The people are read once, at creation.
// One invitation at a time. Main thread only.
class KIVAddressBookProvider : public KIVProvider {
public:
    static constexpr int kCapabilities = 0x8184;
    static constexpr const char* kProviderName = "Address Book";
    // Error codes of this provider.
    static constexpr int kErrNothingToInvite = 2;
    static constexpr int kErrUnsupportedType = 3;
    static constexpr int kErrNotFound = 4;
    static constexpr int kErrFailed = 5;
    static constexpr int kErrCancelled = 6;

    static constexpr const char* kNoCachedUserMessage = "Can't find cached entry for this user";
    static constexpr const char* kNoRecipientsMessage = "No users found with valid contact data to invite";
    static constexpr const char* kUnsupportedTypeMessage
        = "Unknown communication type or system not configured for that type";
    static constexpr const char* kUserNotFoundMessage = "User not found";
    static constexpr const char* kFreeformUserID = "DUMMY USER";

    KIVAddressBookProvider();

    virtual int getProviderID() const { return 2; }

    int numberOfUsers() override { return m_book->personCount(); }
    bool accountExistsOnDevice() override { return true; }
    bool isPrimaryAccountForProviderType() override { return true; }
    bool isApproved() override { return true; }
    std::shared_ptr<KIVProviderInfo> getInfo() override;

    void getUserByID(const std::string& userId, const std::string& operationKey) override;
    bool searchesUsersByName() const override { return true; }
    void getUserByName(
        const std::string& name, const std::shared_ptr<KIVUser>& baseUser, const std::string& operationKey) override;
    void getUsersWithFilter(int filter, const std::shared_ptr<KIVUser>& baseUser, const std::string& key) override;
    void getUserPhoto(const std::shared_ptr<KIVUser>& user, const std::string& operationKey) override;
    void sendInviteToUsers(const std::vector<std::shared_ptr<KIVUser>>& users, int communicationType,
        const std::shared_ptr<KIVInviteInfo>& inviteInfo, const std::string& operationKey) override;
    void sendInviteToUser(const std::shared_ptr<KIVUser>& user, int communicationType,
        const std::shared_ptr<KIVInviteInfo>& inviteInfo, const std::string& operationKey) override;
    void sendInviteFreeformWithCommunicationType(int communicationType, const std::string& address,
        const std::shared_ptr<KIVInviteInfo>& inviteInfo, const std::string& operationKey) override;
    // 0 when a composer belonged to the key (it is taken away, nothing is answered), else 4.
    int cancelOperationWithKey(const std::string& operationKey) override;

    // The user of a person, made once and kept; none when the person has no usable address.
    std::shared_ptr<KIVUser> getKIVUserFromABRecord(const AddressBookPerson& person);

private:
    void sendInviteTo(const std::shared_ptr<KIVUser>& user, int communicationType,
        const std::shared_ptr<KIVInviteInfo>& inviteInfo, const std::string& operationKey);
    void composerKeyEnded(const std::string& operationKey, int errorCode);
    // Answers the invitation under way and ends it; an error of its own carries `message`, a
    // composer's end the invitation's value.
    void sendInviteDoneNotificationWithErrorCode(
        int errorCode, const std::string& operationKey, const char* message = nullptr);
    void clearPending();
    std::shared_ptr<KIVResult> packageResult(
        const Value& value, const char* key, int errorCode, const std::string& operationKey) const;

    std::shared_ptr<AddressBook> m_book;
    std::vector<AddressBookPerson> m_allPeople;
    std::shared_ptr<MessageComposer> m_composer;
    std::map<std::string, std::shared_ptr<KIVUser>> m_userCache;
    std::shared_ptr<KIVUser> m_pendingInviteUser;
    std::shared_ptr<KIVUser> m_pendingFreeformInviteUser;
    std::optional<std::vector<std::shared_ptr<KIVUser>>> m_pendingMultiInviteUsers;
    // The composer shown for each operation key.
    std::map<std::string, std::uint64_t> m_composers;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The same book answering to bit 32.
class KIVAddressBook2Provider final : public KIVAddressBookProvider {
public:
    int getProviderID() const override { return 32; }
};

} // namespace tessaly
