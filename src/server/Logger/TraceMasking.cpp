#include "server/Logger/TraceMasking.h"

#include <fmt/format.h>

#include <array>

namespace tessaly {

namespace {

constexpr std::array<std::string_view, 3> kMaskedKeys = { "mb_sig_nonce", "device_id", "mb_sig_user" };

bool isMasked(std::string_view key)
{
    for (auto masked : kMaskedKeys) {
        if (key == masked)
            return true;
    }
    return false;
}

} // namespace

std::string maskedIdentifier(std::string_view id)
{
    if (id.size() <= 4)
        return "***";
    return std::string(id.substr(0, 4)) + "***";
}

std::string maskSensitiveQuery(std::string_view url)
{
    auto question = url.find('?');
    if (question == std::string_view::npos)
        return std::string(url);
    std::string out(url.substr(0, question + 1));
    std::string_view query = url.substr(question + 1);
    std::string_view fragment;
    if (auto hash = query.find('#'); hash != std::string_view::npos) {
        fragment = query.substr(hash);
        query = query.substr(0, hash);
    }
    bool first = true;
    while (true) {
        auto amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        if (!first)
            out += '&';
        first = false;
        auto equals = pair.find('=');
        if (equals != std::string_view::npos && isMasked(pair.substr(0, equals)))
            out.append(pair.substr(0, equals + 1)).append("***");
        else
            out.append(pair);
        if (amp == std::string_view::npos)
            break;
        query = query.substr(amp + 1);
    }
    out.append(fragment);
    return out;
}

std::string describeShape(const Value& value)
{
    switch (value.kind()) {
    case ValueKind::Null: return "null";
    case ValueKind::Undefined: return "undefined";
    case ValueKind::Bool: return "bool";
    case ValueKind::Integer: return "integer";
    case ValueKind::Double: return "double";
    case ValueKind::String: return fmt::format("string({} bytes)", value.asString().size());
    case ValueKind::Date: return "date";
    case ValueKind::Bytes: return fmt::format("bytes({})", value.asBytes().size());
    case ValueKind::Xml: return fmt::format("xml({} bytes)", value.asXml().text.size());
    case ValueKind::Array: return fmt::format("array[{}]", value.size());
    case ValueKind::Dictionary: return fmt::format("dictionary{{{}}}", value.size());
    case ValueKind::Object:
        return value.className().empty() ? fmt::format("object{{{}}}", value.size())
                                         : fmt::format("object {}{{{}}}", value.className(), value.size());
    case ValueKind::Vector: return fmt::format("vector[{}]", value.size());
    case ValueKind::Map: return fmt::format("map{{{}}}", value.size());
    }
    return "?";
}

} // namespace tessaly
