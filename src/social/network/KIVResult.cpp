/*
 * Holds an operation's outcome as key and object pairs, beside the provider, operation key and
 * error code. The constructor and the factories store through set(), which keeps keys unique and
 * in order of first insertion; lookups scan that list. toValue() wraps a result in a Value so that
 * it can travel in a notification or nest inside another result.
 */
#include "social/network/KIVResult.h"

#include <fmt/format.h>

namespace tessaly {

namespace {

const Value& nullValue()
{
    // Static because objectForKey() returns a reference, which must outlive the call when the key
    // is not found.
    static const Value none;
    return none;
}

// A value as a result's description shows it: a nested result, a user or board by its members,
// anything else as the value's compact text.
std::string describeEntry(const Value& value)
{
    if (auto nested = KIVResult::from(value))
        return nested->description();
    if (value.isString())
        return value.asString();
    return value.describe();
}

} // namespace

KIVResult::KIVResult(const std::vector<Value>& objects, const std::vector<Value>& keys)
{
    // Stops at the shorter list, so a surplus object or key is dropped.
    for (std::size_t i = 0; i < objects.size() && i < keys.size(); ++i)
        set(keys[i], objects[i]);
}

std::shared_ptr<KIVResult> KIVResult::initWithObjectsAndKeys(const std::vector<Value>& objectsAndKeys)
{
    auto result = std::make_shared<KIVResult>();
    // Each pair is object first, then key. A null object ends the list: {a, k1, null, k2, b, k3}
    // stores only k1. A last object without a key is ignored.
    for (std::size_t i = 0; i + 1 < objectsAndKeys.size(); i += 2) {
        if (objectsAndKeys[i].isNull())
            break;
        result->set(objectsAndKeys[i + 1], objectsAndKeys[i]);
    }
    return result;
}

std::shared_ptr<KIVResult> KIVResult::errorResultWithProvider(
    int provider, std::optional<std::string> operationKey, int errorCode, const Value& errorMessage)
{
    // A null message stores no entry, yet the result still carries its error code.
    auto result = initWithObjectsAndKeys({ errorMessage, kErrorKey });
    result->associatedProvider = provider;
    result->operationKey = std::move(operationKey);
    result->errorCode = errorCode;
    return result;
}

std::shared_ptr<KIVResult> KIVResult::resultWithProvider(
    int provider, std::optional<std::string> operationKey, const Value& value, const Value& key)
{
    return resultWithProvider(provider, std::move(operationKey), std::vector<Value> { value, key });
}

std::shared_ptr<KIVResult> KIVResult::resultWithProvider(
    int provider, std::optional<std::string> operationKey, const std::vector<Value>& objectsAndKeys)
{
    auto result = initWithObjectsAndKeys(objectsAndKeys);
    result->associatedProvider = provider;
    result->operationKey = std::move(operationKey);
    return result;
}

void KIVResult::set(Value key, Value object)
{
    for (auto& entry : m_entries)
        if (entry.first == key) {
            // Replacing in place keeps the key's original position.
            entry.second = std::move(object);
            return;
        }
    m_entries.emplace_back(std::move(key), std::move(object));
}

const Value& KIVResult::objectForKey(const Value& key) const
{
    for (const auto& entry : m_entries)
        if (entry.first == key)
            return entry.second;
    return nullValue();
}

bool KIVResult::hasResultForProvider(int provider) const
{
    // Looks for the provider number as a key, not at associatedProvider; an entry holding a null
    // object still counts.
    const Value key(provider);
    for (const auto& entry : m_entries)
        if (entry.first == key)
            return true;
    return false;
}

std::string KIVResult::description() const
{
    std::string text = fmt::format("[KIVResult] Associated provider: {}\n", associatedProvider);
    // Zero means no error, so a stored message is then shown only among the entries.
    if (errorCode != 0)
        text += fmt::format("Error code: {}, Error message: {}\n", errorCode, describeEntry(objectForKey(kErrorKey)));
    text += "{";
    for (const auto& [key, object] : m_entries)
        text += fmt::format("\n    {} = {};", describeEntry(key), describeEntry(object));
    text += m_entries.empty() ? "}" : "\n}";
    return text;
}

Value KIVResult::toValue(const std::shared_ptr<KIVResult>& result)
{
    if (!result)
        return {};
    return Value::object(kClassName, Dictionary(), result);
}

} // namespace tessaly
