/*
 * Turns a tree of values into a JSON tree, which is then either printed on one line or compared
 * with a JSON text. Printing and comparing share the one conversion, so a comparison sees the same
 * form that the output shows, such as bytes reduced to their length.
 */
#include "script/ScriptJson.h"

#include <nlohmann/json.hpp>

namespace tessaly {

namespace {

nlohmann::ordered_json toJson(const Value& v, int depth = 0)
{
    // State is built by the program, but a cycle through shared containers must not recurse forever.
    if (depth > 64)
        return "...";
    switch (v.kind()) {
    case ValueKind::Bool: return v.asBool();
    case ValueKind::Integer: return v.asInt();
    case ValueKind::Double: return v.asDouble();
    case ValueKind::String:
    case ValueKind::Xml: return v.asString();
    case ValueKind::Date: return v.asDate();
    case ValueKind::Bytes: return "<" + std::to_string(v.asBytes().size()) + " bytes>";
    case ValueKind::Array:
    case ValueKind::Vector: {
        auto a = nlohmann::ordered_json::array();
        for (const auto& item : v.items())
            a.push_back(toJson(item, depth + 1));
        return a;
    }
    case ValueKind::Dictionary:
    case ValueKind::Object: {
        auto o = nlohmann::ordered_json::object();
        // Added before the entries, so the class name leads the printed members.
        if (v.isObject())
            o["$class"] = v.className();
        for (const auto& [key, item] : v.entries())
            o[key] = toJson(item, depth + 1);
        return o;
    }
    default: return nullptr;
    }
}

} // namespace

std::string ScriptJson::line(const Value& value)
{
    // The replace handler writes U+FFFD for bytes that are not valid UTF-8, where the default
    // handler would throw.
    return toJson(value).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool ScriptJson::isJson(std::string_view text)
{
    return nlohmann::ordered_json::accept(text);
}

bool ScriptJson::equals(const Value& value, std::string_view json)
{
    // A word that is not JSON is a plain text: `expect state screen.0.layout SettingsMenu`.
    auto expected = nlohmann::ordered_json::parse(json, nullptr, false);
    if (expected.is_discarded())
        expected = std::string(json);
    auto actual = toJson(value);
    // Going through double lets an expected 3 match an actual 3.0.
    if (expected.is_number() && actual.is_number())
        return expected.get<double>() == actual.get<double>();
    // Ordered objects compare as sequences, so their members must come in the same order as well.
    return expected == actual;
}

} // namespace tessaly
