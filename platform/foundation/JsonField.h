#pragma once

#include "ConsoleLog.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

namespace tessaly {

// One field of JSON that came from outside (a service's answer, a request's body, a content file).
// nlohmann's value(key, default) throws when the key is there with another type, which would end
// the program over a sender's mistake; this reads the field as its type or answers the fallback.
// A missing field falls back quietly; a field of another type falls back with a warning naming the
// reader and the field, and says so, so that a reader can refuse the whole answer (or a server
// answer 400 naming the field).
template <class T> struct JsonField {
    T value;
    bool present = false; // the key is there (whatever its type)
    bool wrongType = false; // the key is there with another type

    // What a server tells the sender about a field of another type.
    static std::string complaint(std::string_view key);
};

namespace jsonfield {

// The types a field is read as: text, true/false, a whole number, a number, a list, an object.
template <class T, class Json> bool holds(const Json& field)
{
    if constexpr (std::is_same_v<T, std::string>)
        return field.is_string();
    else if constexpr (std::is_same_v<T, bool>)
        return field.is_boolean();
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return field.is_number_integer()
            && (!field.is_number_unsigned()
                || field.template get<std::uint64_t>()
                    <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
    else if constexpr (std::is_same_v<T, double>)
        return field.is_number();
    else if constexpr (std::is_same_v<T, typename Json::array_t>)
        return field.is_array();
    else if constexpr (std::is_same_v<T, typename Json::object_t>)
        return field.is_object();
    else
        static_assert(sizeof(T) == 0, "a JSON field is text, bool, std::int64_t, double, a list or an object");
}

template <class T> constexpr const char* typeName()
{
    if constexpr (std::is_same_v<T, std::string>)
        return "text";
    else if constexpr (std::is_same_v<T, bool>)
        return "true or false";
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return "a whole number";
    else if constexpr (std::is_same_v<T, double>)
        return "a number";
    else
        return "a list or an object";
}

} // namespace jsonfield

template <class T> std::string JsonField<T>::complaint(std::string_view key)
{
    return "\"" + std::string(key) + "\" is not " + jsonfield::typeName<T>();
}

// The field `key` of `object` as a T (`object` not being an object counts as the field missing).
// `reader` names who reads it in the warning ("the store's product answer").
template <class T, class Json>
JsonField<T> readJsonField(const Json& object, std::string_view key, T fallback, std::string_view reader)
{
    JsonField<T> read { std::move(fallback) };
    if (!object.is_object())
        return read;
    const auto found = object.find(std::string(key));
    if (found == object.end())
        return read;
    read.present = true;
    if (!jsonfield::holds<T>(*found)) {
        read.wrongType = true;
        ConsoleLog::warning(std::string(reader) + ": " + JsonField<T>::complaint(key) + "; it is taken as missing");
        return read;
    }
    read.value = found->template get<T>();
    return read;
}

} // namespace tessaly
