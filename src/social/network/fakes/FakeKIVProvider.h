#pragma once

#include "foundation/Value.h"
#include "social/network/KIVProvider.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessaly {

class KIVBoard;
class KIVProviderInfo;

// A provider that answers from a script: for each operation, whether it answers inside the call,
// on the next pass of the main run loop or never, and with which entries or error. It records
// every call with its key and arguments and every cancel, and answers the queries from its
// fields. For tests, and for local runs with no network behind the facade.
class FakeKIVProvider : public KIVProvider {
public:
    enum class When { Inside, NextPass, Never };

    struct Answer {
        When when = When::Never;
        std::vector<std::pair<Value, Value>> entries; // entry key, object
        int errorCode = 0;
        Value errorMessage;

        static Answer inside(std::vector<std::pair<Value, Value>> entries = {});
        static Answer nextPass(std::vector<std::pair<Value, Value>> entries = {});
        static Answer never() { return {}; }
        static Answer error(When when, int code, Value message);
    };

    struct Call {
        std::string operation; // the protocol operation's name, such as "getUsersWithFilter"
        std::string key;
        Value arguments; // a dictionary by argument name
    };

    FakeKIVProvider(int bit, std::string name, int caps);
    ~FakeKIVProvider() override;

    int bit() const { return m_bit; }
    // How the provider answers an operation from now on (unscripted operations never answer).
    void script(const std::string& operation, Answer answer) { m_script[operation] = std::move(answer); }
    // Posts an answer now, as the provider of the operation would (a late answer, or with no key
    // an event no call asked for).
    void post(const std::string& operation, std::optional<std::string> key, const Answer& answer) const;

    const std::vector<Call>& calls() const { return m_calls; }
    std::vector<std::string> operations() const;
    void clearCalls() { m_calls.clear(); }

    // What cancelOperationWithKey answers, and the keys it was asked to cancel.
    int cancelReply = 0;
    const std::vector<std::string>& cancelledKeys() const { return m_cancelled; }

    // What the queries answer.
    bool loggedIn = false;
    bool approved = false;
    bool mainUIVisible = false;
    bool accountExists = false;
    std::shared_ptr<KIVUser> current;
    std::vector<std::shared_ptr<KIVBoard>> boards;

    // The provider notification an operation answers under.
    static const char* notificationFor(const std::string& operation);

    bool isLoggedIn() override { return loggedIn; }
    int cancelOperationWithKey(const std::string& key) override;
    void loginWithSettings(const Value& settings, const std::string& key) override;
    void logoutUsingOperationKey(const std::string& key) override;
    bool searchesUsersByName() const override { return m_searchesByName; }
    void setSearchesUsersByName(bool answers) { m_searchesByName = answers; }
    void getUserByName(const std::string& name, const std::shared_ptr<KIVUser>& base, const std::string& key) override;
    void getUserByID(const std::string& userID, const std::string& key) override;
    void getUsersWithFilter(int filter, const std::shared_ptr<KIVUser>& base, const std::string& key) override;
    bool accountExistsOnDevice() override { return accountExists; }
    Value findBoardsWithFilter(int filter, const std::shared_ptr<KIVUser>& user) override;
    void postToBoardWithPostInfo(const std::shared_ptr<KIVPostInfo>& post, const std::string& key) override;
    void sendInviteToUsers(const std::vector<std::shared_ptr<KIVUser>>& users, int type,
        const std::shared_ptr<KIVInviteInfo>& info, const std::string& key) override;
    void sendInviteToUser(const std::shared_ptr<KIVUser>& user, int type, const std::shared_ptr<KIVInviteInfo>& info,
        const std::string& key) override;
    void sendInviteFreeformWithCommunicationType(int type, const std::string& address,
        const std::shared_ptr<KIVInviteInfo>& info, const std::string& key) override;
    void likeUser(const std::shared_ptr<KIVUser>& user, const std::string& key) override;
    void likeUserImage(
        const std::shared_ptr<KIVUser>& user, const std::string& imageID, const std::string& key) override;
    std::shared_ptr<KIVUser> currentUser() override { return current; }
    std::shared_ptr<KIVProviderInfo> getInfo() override { return info; }
    void getUserPhoto(const std::shared_ptr<KIVUser>& user, const std::string& key) override;
    void uploadImage(const std::shared_ptr<const Image>& image, const std::optional<std::string>& caption,
        const std::string& key) override;
    void setMainUIVisible(bool visible, const std::string& key) override;
    bool isMainUIVisible() override { return mainUIVisible; }
    bool isApproved() override { return approved; }

private:
    // Records the call and answers it as scripted.
    void received(const std::string& operation, const std::string& key, Value arguments);

    int m_bit;
    bool m_searchesByName = true;
    std::map<std::string, Answer> m_script;
    std::vector<Call> m_calls;
    std::vector<std::string> m_cancelled;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tessaly
