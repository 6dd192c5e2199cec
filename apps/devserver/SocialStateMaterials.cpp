/*
 * Records who was asked for which material on a server day and answers with the users asked that
 * day. Each call adds one request per user and material to a shared list under the mutex, then
 * reads the whole list back, so the answer covers earlier calls of the day too.
 */
#include "SocialState.h"

#include "foundation/StringUtils.h"

#include <set>
#include <string>

namespace tessaly::devserver {

namespace {

constexpr const char* kNoUser = "0";

// A missing argument becomes an empty list and a single value a list of one, so the caller can
// loop either way.
Value listArgument(const Value& arguments, std::size_t index)
{
    if (!arguments.isArray() || arguments.size() <= index)
        return Value::array();
    const Value& list = arguments.at(index);
    return list.isArray() ? list : Value::array({ list });
}

} // namespace

Value SocialState::askForMaterial(const Value& arguments, std::int64_t serverTime)
{
    std::lock_guard lock(m_mutex);
    noteChange();
    const std::int64_t today = serverDay(serverTime);
    const Value dids = listArgument(arguments, 0);
    const Value users = listArgument(arguments, 1);
    for (const Value& user : users.items()) {
        const std::string uid = stringValueOf(user);
        // Two users and three materials give six requests; a skipped user gives none.
        if (uid.empty() || uid == kNoUser)
            continue;
        for (const Value& did : dids.items()) {
            Dictionary request;
            request.set("uid", uid);
            request.set("did", stringValueOf(did));
            request.set("day", Value::integer(today));
            m_materialRequests.append(Value(std::move(request)));
        }
    }
    Value asked = Value::array();
    std::set<std::string> listed;
    for (const Value& request : m_materialRequests.items()) {
        const std::string uid = stringValueOf(request["uid"]);
        // The insert succeeds once per uid, so a user with several requests today is listed once.
        if (longLongValueOf(request["day"]) == today && listed.insert(uid).second)
            asked.append(uid);
    }
    Dictionary payload;
    payload.set("already_requested", asked);
    Dictionary reply;
    reply.set("payload", Value(std::move(payload)));
    return Value(std::move(reply));
}

Value SocialState::materialRequests() const
{
    std::lock_guard lock(m_mutex);
    // A deep copy, so the caller can read it after the mutex is released.
    return m_materialRequests.deepCopy();
}

} // namespace tessaly::devserver
