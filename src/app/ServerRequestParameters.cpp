#include "app/ServerRequestParameters.h"

#include "foundation/Bundle.h"
#include "foundation/ConsoleLog.h"
#include "foundation/DeviceInfo.h"
#include "foundation/Md5.h"
#include "foundation/RunLoop.h"
#include "foundation/StringUtils.h"
#include "foundation/TimeZone.h"
#include "foundation/UserDefaults.h"
#include "server/Logger/TraceLog.h"
#include "server/Logger/TraceMasking.h"
#include "server/ProgramRegion.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace tessaly {

namespace {

std::vector<std::string> sortedKeys(const Value& parameters)
{
    std::vector<std::string> keys = parameters.entries().keys();
    std::stable_sort(keys.begin(), keys.end(),
        [](const std::string& a, const std::string& b) { return compareIgnoringCase(a, b) < 0; });
    return keys;
}

// Values go into the query as they are, except the few bytes that would end the parameter
// or the query early or change how it is read ("&", "#", "%", "+", "=", spaces, controls,
// non-ASCII): those are percent-escaped, which the server's query parsing undoes.
std::string queryValue(std::string_view text)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        bool breaks = c <= 0x20 || c >= 0x7f || c == '&' || c == '#' || c == '%' || c == '+' || c == '=';
        if (breaks) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// What a non-text value reads as in the query: a number's decimal text, otherwise its description.
std::string textOf(const Value& value)
{
    if (value.isString() || value.isNumber() || value.isBool())
        return stringValueOf(value);
    return value.describe();
}

} // namespace

ServerRequestParameters::Options ServerRequestParameters::Options::fromApplicationSettings(const Value& settings)
{
    Options options;
    if (const Value* salt = settings.find("signatureSalt"); salt && salt->isString() && !salt->asString().empty())
        options.signatureSalt = salt->asString();
    return options;
}

ServerRequestParameters::ServerRequestParameters()
    : ServerRequestParameters(Options {})
{
}

ServerRequestParameters::ServerRequestParameters(Options options)
    : m_options(std::move(options))
{
}

Value ServerRequestParameters::generateServerParameters() const
{
    auto defaults = UserDefaults::standardUserDefaults();
    std::string deviceId = DeviceInfo::current()->uniqueIdentifier();

    Value identity = deviceId;
    if (honoursDebugUDID()) {
        if (auto debugUdid = defaults->stringForKey("DebugUDID"))
            identity = *debugUdid;
    }

    double now = RunLoop::main().now();
    std::string time = std::to_string(static_cast<std::int64_t>(std::trunc(now)));

    TimeZone::reset(); // a zone changed on the device shows at the next call
    long hours = TimeZone::secondsFromGMT(now) / 3600; // toward zero: +5:30 gives 5, -3:30 gives -3
    ConsoleLog::debug(fmt::format("timezone:{},{}", TimeZone::localTimeText(now, "%Z"), hours));

    std::string networkType = "iphone";
    if (auto facebookId = defaults->objectForKey("FacebookID")) {
        identity = *facebookId;
        networkType = "fbm";
    }
    std::string apnCertType
        = Bundle::mainBundle()->infoString("CFBundleIdentifier") == "SET_SOME_VALUE" ? "100" : "200";

    Value parameters = Value::dictionary({
        { "mb_sig_user", identity },
        { "sn_type", networkType },
        { "mb_sig_time", time },
        { "tz", std::to_string(hours) },
        { "device_id", deviceId },
        { "apn_cert_type", apnCertType },
    });
    // The locale and the nonce itself are not signed.
    parameters.set("mb_sig_nonce", generateSignature(parameters));
    parameters.set("locale", ProgramRegion::languageFolder());
    return parameters;
}

std::string ServerRequestParameters::generateSignature(const Value& parameters) const
{
    std::string text;
    for (const auto& key : sortedKeys(parameters)) {
        const Value& value = parameters[key];
        if (!value.isString())
            continue; // a number stored under "FacebookID" is sent but not signed
        text += key;
        text += '=';
        text += value.asString();
    }
    text += m_options.signatureSalt;
    return md5HexDigest(text);
}

std::string ServerRequestParameters::md5HexDigest(std::string_view text)
{
    return md5Hex(text.substr(0, text.find('\0')));
}

std::string ServerRequestParameters::getParametersURL(std::string_view gatewayURL)
{
    Value parameters = generateServerParameters();
    std::string url(gatewayURL);
    bool first = true;
    for (const auto& key : sortedKeys(parameters)) {
        url += first ? '?' : '&';
        first = false;
        url += key;
        url += '=';
        url += queryValue(textOf(parameters[key]));
    }
    TRACE_LINE(kTraceInfo, "parametersURL={}", maskSensitiveQuery(url));
    return url;
}

} // namespace tessaly
