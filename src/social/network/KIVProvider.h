#pragma once

#include "foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

class Image;
class KIVBoard;
class KIVInviteInfo;
class KIVPostInfo;
class KIVProviderInfo;
class KIVResult;
class KIVUser;

// The names a provider answers under (the facade re-posts each under its own name).
namespace KIVProviderNotification {
inline constexpr const char* kLoginComplete = "KIVProviderLoginCompleteNotification";
inline constexpr const char* kLogoutComplete = "KIVProviderLogoutCompleteNotification";
inline constexpr const char* kGetUsersComplete = "KIVProviderGetUsersCompleteNotification";
inline constexpr const char* kPostToBoardComplete = "KIVProviderPostToBoardCompleteNotification";
inline constexpr const char* kSendInviteComplete = "KIVProviderSendInviteCompleteNotification";
inline constexpr const char* kSendFreeformInviteComplete = "KIVProviderSendFreeformInviteCompleteNotification";
inline constexpr const char* kLikeUserComplete = "KIVProviderLikeUserCompleteNotification";
inline constexpr const char* kLikeUserImageComplete = "KIVProviderLikeUserImageCompleteNotification";
inline constexpr const char* kGetUserPhotoComplete = "KIVProviderGetUserPhotoCompleteNotification";
inline constexpr const char* kUploadImageComplete = "KIVProviderUploadImageCompleteNotification";
inline constexpr const char* kSetMainUIVisibilityComplete = "KIVProviderSetMainUIVisibilityCompleteNotification";
inline constexpr const char* kMetadataAvailable = "KIVProviderMetadataAvailableNotification";
} // namespace KIVProviderNotification

// The operations a provider may offer. Every one is optional: the defaults do what an operation
// a provider leaves out does (nothing, NO, 0 or none). The facade calls an operation only on a
// provider whose capability mask holds its bit; an asynchronous call is answered once, by the
// provider notification of its kind, possibly before the call returns.
class KIVProviderProtocol {
public:
    virtual ~KIVProviderProtocol() = default;

    virtual bool isLoggedIn() { return false; }
    // 0 when cancelled, otherwise the provider's own code.
    virtual int cancelOperationWithKey(const std::string&) { return 0; }
    virtual void loginWithSettings(const Value&, const std::string&) { }
    virtual void logoutUsingOperationKey(const std::string&) { }
    virtual void getUserByName(const std::string&, const std::shared_ptr<KIVUser>&, const std::string&) { }
    // Whether getUserByName is answered; a provider that leaves it out would hold the facade's
    // operation open for ever, so it is not asked.
    virtual bool searchesUsersByName() const { return false; }
    virtual void getUserByID(const std::string&, const std::string&) { }
    virtual void getUsersWithFilter(int, const std::shared_ptr<KIVUser>&, const std::string&) { }
    virtual int numberOfUsers() { return 0; }
    virtual bool accountExistsOnDevice() { return false; }
    virtual bool isPrimaryAccountForProviderType() { return false; }
    // A dictionary whose "boards" entry lists the boards (KIVBoard values); null for none.
    virtual Value findBoardsWithFilter(int, const std::shared_ptr<KIVUser>&) { return {}; }
    virtual void postToBoardWithPostInfo(const std::shared_ptr<KIVPostInfo>&, const std::string&) { }
    virtual void sendInviteToUsers(
        const std::vector<std::shared_ptr<KIVUser>>&, int, const std::shared_ptr<KIVInviteInfo>&, const std::string&)
    {
    }
    virtual void sendInviteToUser(
        const std::shared_ptr<KIVUser>&, int, const std::shared_ptr<KIVInviteInfo>&, const std::string&)
    {
    }
    virtual void sendInviteFreeformWithCommunicationType(
        int, const std::string&, const std::shared_ptr<KIVInviteInfo>&, const std::string&)
    {
    }
    virtual void likeUser(const std::shared_ptr<KIVUser>&, const std::string&) { }
    virtual void likeUserImage(const std::shared_ptr<KIVUser>&, const std::string&, const std::string&) { }
    virtual std::shared_ptr<KIVUser> currentUser() { return nullptr; }
    virtual std::shared_ptr<KIVProviderInfo> getInfo() { return nullptr; }
    virtual void getUserPhoto(const std::shared_ptr<KIVUser>&, const std::string&) { }
    virtual void uploadImage(const std::shared_ptr<const Image>&, const std::optional<std::string>&, const std::string&)
    {
    }
    virtual void setMainUIVisible(bool, const std::string&) { }
    virtual bool isMainUIVisible() { return false; }
    virtual bool isApproved() { return false; }
};

// The base of every provider: its description, filled on its first getInfo(), and the way it
// answers. The facade takes answers only from the providers it made.
class KIVProvider : public KIVProviderProtocol {
protected:
    // Posts the answer under a provider notification name with this provider as its sender.
    void answer(std::string_view providerNotification, const std::shared_ptr<KIVResult>& result) const;
    // The identity the facade knows this provider by.
    const void* senderIdentity() const { return this; }

    std::shared_ptr<KIVProviderInfo> info;

    friend class KIV;
};

} // namespace tessaly
