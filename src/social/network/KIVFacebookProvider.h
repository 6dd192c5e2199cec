#pragma once

#include "services/FacebookClient.h"
#include "social/network/FacebookCacheHelper.h"
#include "social/network/KIVProvider.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// The Facebook provider (bit 1): logs the player in through the Facebook client, keeps the login,
// the player and the friends map in memory and in the Facebook cache, and answers the facade's
// operations by Graph requests and the "apprequests" dialog. Each pending request is a record
// whose state says how its answer is handled. Main thread only.
class KIVFacebookProvider : public KIVProvider {
public:
    static constexpr int kCapabilities = 0xE89F;
    // Error codes of this provider.
    static constexpr int kErrNoCurrentUser = 1;
    static constexpr int kErrInviteNotSent = 2;
    static constexpr int kErrNoGameAlbum = 4;
    static constexpr int kErrFailed = 5;
    static constexpr int kErrCancelled = 6;

    static constexpr const char* kNoCurrentUserMessage = "No current user loaded in facebook provider";
    static constexpr const char* kNoInviteChannelMessage
        = "No operation done for invites - neither request/nor wallposts";
    static constexpr const char* kEmptyBodyMessage
        = "Body string can't be NULL or empty or all white-space string for request channel";
    static constexpr const char* kNoGameAlbumMessage = "Game album doesn't exist";
    static constexpr const char* kInvalidDataMessage = "INVALID data from facebook provider";
    static constexpr const char* kInvitesFailedMessage = "One or more invites have failed";
    static constexpr const char* kLoginCancelledMessage = "User cancelled the login";
    static constexpr const char* kDialogCancelledMessage = "User cancelled the request dialog operation";
    static constexpr const char* kNoErrorMessage = "No error message";

    // Request states: how an answer is handled.
    enum State {
        kLikeUserAlbums = 1,
        kLikeAlbum = 2,
        kLogin = 3,
        kGetMe = 4,
        kUploadPhoto = 5,
        kFindGameAlbum = 6,
        kCreateAlbum = 7,
        kPhoto = 8,
        kGetUser = 9,
        kGetFriends = 10,
        kInviteWallPost = 11,
        kPostToBoard = 12,
        kLikePhoto = 13,
    };

    // One pending request, the login in progress or an invitation.
    struct RequestRecord {
        int state = 0;
        std::string requestType;
        std::optional<std::string> operationKey;
        std::uint64_t requestId = 0;
        std::string userId;
        std::optional<std::string> photoAlbumName;
        std::optional<std::string> photoAlbumDescription;
        std::shared_ptr<RequestRecord> masterRequest;
        int numberRemaining = 0;
        std::vector<std::shared_ptr<KIVUser>> userIds;
        std::shared_ptr<KIVInviteInfo> inviteInfo;
        std::map<std::string, std::string> failedUsers;
    };

    KIVFacebookProvider();
    ~KIVFacebookProvider() override;

    // The most recently created provider, or none.
    static KIVFacebookProvider* sharedInstance();
    // The login's way back: only a URL of the login-return scheme of the current client's
    // application reaches the client. Answers whether it was taken.
    static bool routeLoginReturnURL(const std::string& url);

    bool isLoggedIn() override;
    bool isApproved() override { return isSessionValid(); }
    bool accountExistsOnDevice() override { return isSessionValid(); }
    bool isPrimaryAccountForProviderType() override { return accountExistsOnDevice(); }
    int numberOfUsers() override { return isSessionValid() ? 1 : 0; }
    std::shared_ptr<KIVUser> currentUser() override { return currentKIVUser; }
    std::shared_ptr<KIVProviderInfo> getInfo() override;

    void loginWithSettings(const Value& settings, const std::string& operationKey) override;
    void logoutUsingOperationKey(const std::string& operationKey) override;
    void getUsersWithFilter(int filter, const std::shared_ptr<KIVUser>& baseUser, const std::string& key) override;
    void getUserByID(const std::string& userId, const std::string& operationKey) override;
    Value findBoardsWithFilter(int filter, const std::shared_ptr<KIVUser>& user) override;
    void postToBoardWithPostInfo(const std::shared_ptr<KIVPostInfo>& postInfo, const std::string& key) override;
    void sendInviteToUsers(const std::vector<std::shared_ptr<KIVUser>>& users, int communicationType,
        const std::shared_ptr<KIVInviteInfo>& inviteInfo, const std::string& operationKey) override;
    void sendInviteToUser(const std::shared_ptr<KIVUser>& user, int communicationType,
        const std::shared_ptr<KIVInviteInfo>& inviteInfo, const std::string& operationKey) override;
    void likeUser(const std::shared_ptr<KIVUser>& user, const std::string& operationKey) override;
    void likeUserImage(
        const std::shared_ptr<KIVUser>& user, const std::string& imageID, const std::string& operationKey) override;
    void getUserPhoto(const std::shared_ptr<KIVUser>& user, const std::string& operationKey) override;
    void uploadImage(const std::shared_ptr<const Image>& image, const std::optional<std::string>& caption,
        const std::string& operationKey) override;
    int cancelOperationWithKey(const std::string& operationKey) override;

    void createPhotoAlbum(const std::string& name, const std::optional<std::string>& description);
    bool handleOpenURL(const std::string& url);
    bool isSessionValid() const;
    void saveInMemorySessionToCache();
    bool loadCachedSessionInMemory();
    void clearSessionFromMemory();
    void clearSessionFromCache();
    void addFriendToCache(const std::shared_ptr<KIVUser>& user);
    static std::shared_ptr<KIVUser> newUserFromGetUserResponse(const Value& response);
    // The text after the first `needle` up to the next "&", percent-unescaped; none when absent.
    static std::optional<std::string> getStringFromUrl(const std::string& url, const std::string& needle);

    // The pending records, oldest first.
    const std::vector<std::shared_ptr<RequestRecord>>& requests() const { return requestArray; }

    std::shared_ptr<FacebookClient> facebook;
    std::shared_ptr<KIVUser> currentKIVUser;
    std::map<std::string, std::shared_ptr<KIVUser>> friendsCache;
    std::optional<std::int64_t> friendCacheRefreshTimeInDays;
    std::optional<std::int64_t> photoCacheRefreshTimeInDays;
    std::optional<std::string> photoAlbumName;
    std::optional<std::string> photoAlbumDescription;
    std::optional<bool> useRequestsForInvite;
    std::optional<bool> useWallPostsForInvite;
    std::shared_ptr<RequestRecord> requestDialogData;

private:
    class ClientDelegate;
    friend class ClientDelegate;

    void fbDidLogin();
    void fbDidNotLogin();
    void requestDidLoad(std::uint64_t handle, const Value& result);
    void requestDidFailWithError(std::uint64_t handle, const std::string& description);
    // The open request of that handle, taken off the list; none when it was cancelled or unknown.
    std::shared_ptr<RequestRecord> takeRequest(std::uint64_t handle);
    void dialogCompleteWithUrl(const std::string& url);
    void dialogDidNotCompleteWithUrl(const std::string& url);
    void dialogDidFailWithError(const std::string& description);

    void getUserPhotoInternal(const std::string& userId, const std::optional<std::string>& operationKey);
    void sendInviteToUsersInternal(const std::shared_ptr<RequestRecord>& invitation);
    void startFriendsFetch(const std::optional<std::string>& operationKey);
    // Send steps: a record of the type and key (a copy of `base`), then the request itself.
    void send(const std::string& path, const Value& parameters, const std::string& method, const std::string& type,
        const std::optional<std::string>& key, const RequestRecord& base);
    void sendRecord(const std::string& path, const Value& parameters, const std::string& method,
        std::shared_ptr<RequestRecord> record);
    void stateEngine(const std::shared_ptr<RequestRecord>& record, const Value* result, const std::string* error);
    std::shared_ptr<RequestRecord> removeLoginRequest();
    std::size_t pendingLoginRequests() const;

    void returnSuccess(const std::optional<std::string>& key, const char* name, std::vector<Value> objectsAndKeys = {});
    void returnError(const std::optional<std::string>& key, const char* name, int code, const std::string& message);

    std::vector<std::shared_ptr<RequestRecord>> requestArray;
    std::shared_ptr<ClientDelegate> m_delegate;
};

} // namespace tessaly
