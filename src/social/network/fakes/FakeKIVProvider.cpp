/*
 * Stands in for a network provider by logging requests and replaying scripted answers as provider
 * notifications. An asynchronous operation packs its arguments into a dictionary and passes them
 * to received, which logs the call, looks up the script and posts at once, on a later pass or not
 * at all. Posting builds a KIVResult and sends it under the notification mapped to the operation's
 * name. That name links the script, the log and the notification table, so its spelling must agree
 * in all three. Board queries and cancels are answered directly from fields, outside this path.
 */
#include "social/network/fakes/FakeKIVProvider.h"

#include "foundation/RunLoop.h"
#include "social/network/KIVBoard.h"
#include "social/network/KIVInviteInfo.h"
#include "social/network/KIVPostInfo.h"
#include "social/network/KIVProviderInfo.h"
#include "social/network/KIVResult.h"
#include "social/network/KIVUser.h"
#include "ui/Image.h"

namespace tessaly {

namespace {

Value usersValue(const std::vector<std::shared_ptr<KIVUser>>& users)
{
    std::vector<Value> items;
    // A null user becomes a null element, so positions in the recorded array match the list passed
    // in.
    for (const auto& user : users)
        items.push_back(KIVUser::toValue(user));
    return Value::array(std::move(items));
}

Value postValue(const std::shared_ptr<KIVPostInfo>& post)
{
    if (!post)
        return {};
    return Value::dictionary({ { "subject", post->subject }, { "body", post->body }, { "linkURL", post->linkURL },
        { "imageURL", post->imageURL }, { "linkTitle", post->linkTitle }, { "linkBody", post->linkBody },
        { "date", Value::date(post->date) }, { "board", KIVBoard::toValue(post->board) } });
}

Value inviteValue(const std::shared_ptr<KIVInviteInfo>& info)
{
    // An invitation without a post is recorded as a dictionary whose "post" is null, which differs
    // from no invitation at all, recorded as null.
    return info ? Value::dictionary({ { "post", postValue(info->postInfo) } }) : Value();
}

} // namespace

FakeKIVProvider::Answer FakeKIVProvider::Answer::inside(std::vector<std::pair<Value, Value>> entries)
{
    // The code of 0 is what makes post send the entries instead of an error.
    return { When::Inside, std::move(entries), 0, {} };
}

FakeKIVProvider::Answer FakeKIVProvider::Answer::nextPass(std::vector<std::pair<Value, Value>> entries)
{
    return { When::NextPass, std::move(entries), 0, {} };
}

FakeKIVProvider::Answer FakeKIVProvider::Answer::error(When when, int code, Value message)
{
    // The code must be non-zero: with 0, post takes the success branch, sends no entries and drops
    // the message.
    return { when, {}, code, std::move(message) };
}

FakeKIVProvider::FakeKIVProvider(int bit, std::string name, int caps)
    : m_bit(bit)
{
    // getInfo hands out this same object, so a test that changes its caps changes what later
    // callers read.
    info = std::make_shared<KIVProviderInfo>();
    info->provider = bit;
    info->providerName = std::move(name);
    info->caps = caps;
}

FakeKIVProvider::~FakeKIVProvider()
{
    *m_alive = false;
}

const char* FakeKIVProvider::notificationFor(const std::string& operation)
{
    namespace N = KIVProviderNotification;
    // Several operations share a notification: the three user lookups arrive as kGetUsersComplete
    // and both user invitations as kSendInviteComplete, so an observer has to tell them apart by
    // key. "metadata" belongs to no operation method here and is posted by calling post directly.
    static const std::map<std::string, const char*, std::less<>> names {
        { "loginWithSettings", N::kLoginComplete },
        { "logoutUsingOperationKey", N::kLogoutComplete },
        { "getUserByName", N::kGetUsersComplete },
        { "getUserByID", N::kGetUsersComplete },
        { "getUsersWithFilter", N::kGetUsersComplete },
        { "postToBoardWithPostInfo", N::kPostToBoardComplete },
        { "sendInviteToUsers", N::kSendInviteComplete },
        { "sendInviteToUser", N::kSendInviteComplete },
        { "sendInviteFreeformWithCommunicationType", N::kSendFreeformInviteComplete },
        { "likeUser", N::kLikeUserComplete },
        { "likeUserImage", N::kLikeUserImageComplete },
        { "getUserPhoto", N::kGetUserPhotoComplete },
        { "uploadImage", N::kUploadImageComplete },
        { "setMainUIVisible", N::kSetMainUIVisibilityComplete },
        { "metadata", N::kMetadataAvailable },
    };
    auto it = names.find(operation);
    return it == names.end() ? nullptr : it->second;
}

void FakeKIVProvider::post(const std::string& operation, std::optional<std::string> key, const Answer& reply) const
{
    // An operation name outside the table posts nothing, even when it has been scripted.
    const char* name = notificationFor(operation);
    if (!name)
        return;
    std::shared_ptr<KIVResult> result;
    if (reply.errorCode != 0) {
        result = KIVResult::errorResultWithProvider(m_bit, std::move(key), reply.errorCode, reply.errorMessage);
    } else {
        std::vector<Value> objectsAndKeys;
        for (const auto& [entryKey, object] : reply.entries) {
            // The list wants the object before its key, the reverse of the pair: { "users", list }
            // is pushed as list, then "users".
            objectsAndKeys.push_back(object);
            objectsAndKeys.push_back(entryKey);
        }
        result = KIVResult::resultWithProvider(m_bit, std::move(key), objectsAndKeys);
    }
    // Success and failure leave under the same notification; observers distinguish them by the
    // result's error code.
    answer(name, result);
}

std::vector<std::string> FakeKIVProvider::operations() const
{
    std::vector<std::string> names;
    for (const auto& call : m_calls)
        names.push_back(call.operation);
    return names;
}

void FakeKIVProvider::received(const std::string& operation, const std::string& key, Value arguments)
{
    // The call is logged before the script is consulted, so unscripted operations show up in
    // calls() too, and an answer given inside the call finds its own request already logged.
    m_calls.push_back({ operation, key, std::move(arguments) });
    auto it = m_script.find(operation);
    if (it == m_script.end())
        return;
    // The reply is copied because an observer of an inside answer may script the same operation
    // again and replace the map's entry while this one is still being posted.
    const Answer reply = it->second;
    switch (reply.when) {
    case When::Inside: post(operation, key, reply); break;
    case When::NextPass:
        // The flag is captured as a shared pointer, so it can still be read once the provider is
        // gone, and this is used only while it is true. The reply is fixed at the time of the
        // call, so scripting the operation again before the next pass does not change it.
        RunLoop::main().performAfterDelay(0, [this, alive = m_alive, operation, key, reply] {
            if (*alive)
                post(operation, key, reply);
        });
        break;
    case When::Never: break;
    }
}

int FakeKIVProvider::cancelOperationWithKey(const std::string& key)
{
    // Only the key is noted. An answer already queued under that key is still posted on the next
    // pass.
    m_cancelled.push_back(key);
    return cancelReply;
}

void FakeKIVProvider::loginWithSettings(const Value& settings, const std::string& key)
{
    // loggedIn stays as it was, so a test that expects isLoggedIn to follow a login or logout sets
    // the field itself.
    received("loginWithSettings", key, Value::dictionary({ { "settings", settings } }));
}

void FakeKIVProvider::logoutUsingOperationKey(const std::string& key)
{
    received("logoutUsingOperationKey", key, Value::dictionary());
}

void FakeKIVProvider::getUserByName(
    const std::string& name, const std::shared_ptr<KIVUser>& base, const std::string& key)
{
    // A null base user is recorded as a null "baseUser", so the key is present either way.
    received("getUserByName", key, Value::dictionary({ { "name", name }, { "baseUser", KIVUser::toValue(base) } }));
}

void FakeKIVProvider::getUserByID(const std::string& userID, const std::string& key)
{
    received("getUserByID", key, Value::dictionary({ { "userID", userID } }));
}

void FakeKIVProvider::getUsersWithFilter(int filter, const std::shared_ptr<KIVUser>& base, const std::string& key)
{
    received(
        "getUsersWithFilter", key, Value::dictionary({ { "filter", filter }, { "baseUser", KIVUser::toValue(base) } }));
}

// The filter and user are ignored and the whole boards list is returned at once. There is no
// operation key, and the query leaves no entry in calls().
Value FakeKIVProvider::findBoardsWithFilter(int, const std::shared_ptr<KIVUser>&)
{
    std::vector<Value> items;
    for (const auto& board : boards)
        items.push_back(KIVBoard::toValue(board));
    return Value::dictionary({ { KIVResult::kBoardsKey, Value::array(std::move(items)) } });
}

void FakeKIVProvider::postToBoardWithPostInfo(const std::shared_ptr<KIVPostInfo>& post, const std::string& key)
{
    received("postToBoardWithPostInfo", key, Value::dictionary({ { "post", postValue(post) } }));
}

void FakeKIVProvider::sendInviteToUsers(const std::vector<std::shared_ptr<KIVUser>>& users, int type,
    const std::shared_ptr<KIVInviteInfo>& info, const std::string& key)
{
    received("sendInviteToUsers", key,
        Value::dictionary({ { "users", usersValue(users) }, { "type", type }, { "invite", inviteValue(info) } }));
}

void FakeKIVProvider::sendInviteToUser(
    const std::shared_ptr<KIVUser>& user, int type, const std::shared_ptr<KIVInviteInfo>& info, const std::string& key)
{
    received("sendInviteToUser", key,
        Value::dictionary({ { "user", KIVUser::toValue(user) }, { "type", type }, { "invite", inviteValue(info) } }));
}

void FakeKIVProvider::sendInviteFreeformWithCommunicationType(
    int type, const std::string& address, const std::shared_ptr<KIVInviteInfo>& info, const std::string& key)
{
    received("sendInviteFreeformWithCommunicationType", key,
        Value::dictionary({ { "type", type }, { "address", address }, { "invite", inviteValue(info) } }));
}

void FakeKIVProvider::likeUser(const std::shared_ptr<KIVUser>& user, const std::string& key)
{
    received("likeUser", key, Value::dictionary({ { "user", KIVUser::toValue(user) } }));
}

void FakeKIVProvider::likeUserImage(
    const std::shared_ptr<KIVUser>& user, const std::string& imageID, const std::string& key)
{
    received("likeUserImage", key, Value::dictionary({ { "user", KIVUser::toValue(user) }, { "imageID", imageID } }));
}

void FakeKIVProvider::getUserPhoto(const std::shared_ptr<KIVUser>& user, const std::string& key)
{
    received("getUserPhoto", key, Value::dictionary({ { "user", KIVUser::toValue(user) } }));
}

void FakeKIVProvider::uploadImage(
    const std::shared_ptr<const Image>& image, const std::optional<std::string>& caption, const std::string& key)
{
    // "caption" is present even when none was given, as null, whereas "width" and "height" appear
    // only with an image. The image is recorded by its pixel size alone, not its content.
    Value arguments = Value::dictionary({ { "caption", caption ? Value(*caption) : Value() } });
    if (image) {
        arguments.set("width", image->pixelWidth());
        arguments.set("height", image->pixelHeight());
    }
    received("uploadImage", key, std::move(arguments));
}

void FakeKIVProvider::setMainUIVisible(bool visible, const std::string& key)
{
    // mainUIVisible is not updated, so isMainUIVisible keeps answering the old value until the
    // field is set.
    received("setMainUIVisible", key, Value::dictionary({ { "visible", visible } }));
}

} // namespace tessaly
