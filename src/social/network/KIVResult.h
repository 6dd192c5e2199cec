#pragma once

#include "foundation/Value.h"
#include "social/network/KIVUser.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessaly {

// A provider's answer, or the facade's collected answer: entries by key (a text such as "users",
// or a provider bit) plus the provider bit, the error code and the key of the operation answered.
// Failures travel inside it: a non-zero errorCode and the message under "error".
class KIVResult : public Record {
public:
    static constexpr const char* kClassName = "KIVResult";
    // Entry keys of the providers' answers.
    static constexpr const char* kUserKey = "user";
    static constexpr const char* kUsersKey = "users";
    static constexpr const char* kUserIDKey = KIVUser::kUserIDKey;
    static constexpr const char* kUserIDsKey = "userIDs";
    static constexpr const char* kAddressKey = "address";
    static constexpr const char* kImageDataKey = "imgData";
    static constexpr const char* kBoardsKey = "boards";
    static constexpr const char* kErrorKey = "error";

    using Entry = std::pair<Value, Value>; // key, object

    // Provider 16, code 0, key "" and no entries.
    KIVResult() = default;
    // Objects and keys side by side; a later key replaces the object of an earlier equal key.
    KIVResult(const std::vector<Value>& objects, const std::vector<Value>& keys);
    // Alternating objects and keys; a null object ends the list, as the variadic form's nil does.
    static std::shared_ptr<KIVResult> initWithObjectsAndKeys(const std::vector<Value>& objectsAndKeys);

    // {"error": message} (no entry when the message is null) with the given bit, key and code.
    static std::shared_ptr<KIVResult> errorResultWithProvider(
        int provider, std::optional<std::string> operationKey, int errorCode, const Value& errorMessage);
    static std::shared_ptr<KIVResult> resultWithProvider(
        int provider, std::optional<std::string> operationKey, const Value& value, const Value& key);
    static std::shared_ptr<KIVResult> resultWithProvider(
        int provider, std::optional<std::string> operationKey, const std::vector<Value>& objectsAndKeys);

    std::size_t count() const { return m_entries.size(); }
    // The object under the key; null when absent.
    const Value& objectForKey(const Value& key) const;
    const std::vector<Entry>& entries() const { return m_entries; }
    // The entry under a provider bit, and whether there is one.
    const Value& objectForProvider(int provider) const { return objectForKey(Value(provider)); }
    bool hasResultForProvider(int provider) const;
    // The answer a collected answer holds for a provider, or none.
    std::shared_ptr<KIVResult> resultForProvider(int provider) const { return from(objectForProvider(provider)); }
    bool isErrorResult() const { return errorCode != 0; }

    // "[KIVResult] Associated provider: %d\n", for errors "Error code: %d, Error message: %@\n",
    // then the entries.
    std::string description() const;

    // The notification form: a typed object carrying the result. The facade and providers post it
    // as user information.
    static Value toValue(const std::shared_ptr<KIVResult>& result);
    static std::shared_ptr<KIVResult> from(const Value& value) { return value.recordAs<KIVResult>(); }

    int associatedProvider = 16;
    int errorCode = 0;
    // None only for an answer no call asked for (a provider's own login event).
    std::optional<std::string> operationKey = std::string();

private:
    void set(Value key, Value object);

    std::vector<Entry> m_entries;
};

} // namespace tessaly
