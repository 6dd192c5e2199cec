/*
 * Turns each report into one request made of an operation path and named text values. create()
 * checks the network and fixes the installation identifier, a report method lists its parameters,
 * and post() builds the request, attaches handlers if asked to listen, and executes it. Answers
 * and errors come back through receivedData() and receivedError(), which pass the text to the
 * receiver if one is set and still alive. The locale helpers supply the country sent with the
 * install report.
 */
#include "BITracker/VezBIHelper.h"

#include "BITracker/HttpPostConnexion.h"
#include "foundation/ConsoleLog.h"
#include "foundation/DeviceInfo.h"
#include "foundation/Reachability.h"
#include "foundation/RunLoop.h"
#include "foundation/StringUtils.h"
#include "foundation/TimeZone.h"

#include <algorithm>
#include <array>

namespace tessaly {

namespace {

// ISO 3166-1 alpha-2, sorted.
constexpr std::array<std::string_view, 249> kCountryCodes = { "AD", "AE", "AF", "AG", "AI", "AL", "AM", "AO", "AQ",
    "AR", "AS", "AT", "AU", "AW", "AX", "AZ", "BA", "BB", "BD", "BE", "BF", "BG", "BH", "BI", "BJ", "BL", "BM", "BN",
    "BO", "BQ", "BR", "BS", "BT", "BV", "BW", "BY", "BZ", "CA", "CC", "CD", "CF", "CG", "CH", "CI", "CK", "CL", "CM",
    "CN", "CO", "CR", "CU", "CV", "CW", "CX", "CY", "CZ", "DE", "DJ", "DK", "DM", "DO", "DZ", "EC", "EE", "EG", "EH",
    "ER", "ES", "ET", "FI", "FJ", "FK", "FM", "FO", "FR", "GA", "GB", "GD", "GE", "GF", "GG", "GH", "GI", "GL", "GM",
    "GN", "GP", "GQ", "GR", "GS", "GT", "GU", "GW", "GY", "HK", "HM", "HN", "HR", "HT", "HU", "ID", "IE", "IL", "IM",
    "IN", "IO", "IQ", "IR", "IS", "IT", "JE", "JM", "JO", "JP", "KE", "KG", "KH", "KI", "KM", "KN", "KP", "KR", "KW",
    "KY", "KZ", "LA", "LB", "LC", "LI", "LK", "LR", "LS", "LT", "LU", "LV", "LY", "MA", "MC", "MD", "ME", "MF", "MG",
    "MH", "MK", "ML", "MM", "MN", "MO", "MP", "MQ", "MR", "MS", "MT", "MU", "MV", "MW", "MX", "MY", "MZ", "NA", "NC",
    "NE", "NF", "NG", "NI", "NL", "NO", "NP", "NR", "NU", "NZ", "OM", "PA", "PE", "PF", "PG", "PH", "PK", "PL", "PM",
    "PN", "PR", "PS", "PT", "PW", "PY", "QA", "RE", "RO", "RS", "RU", "RW", "SA", "SB", "SC", "SD", "SE", "SG", "SH",
    "SI", "SJ", "SK", "SL", "SM", "SN", "SO", "SR", "SS", "ST", "SV", "SX", "SY", "SZ", "TC", "TD", "TF", "TG", "TH",
    "TJ", "TK", "TL", "TM", "TN", "TO", "TR", "TT", "TV", "TW", "TZ", "UA", "UG", "UM", "US", "UY", "UZ", "VA", "VC",
    "VE", "VG", "VI", "VN", "VU", "WF", "WS", "YE", "YT", "ZA", "ZM", "ZW" };

std::string number(std::int32_t value)
{
    return std::to_string(value);
}

} // namespace

std::shared_ptr<VezBIHelper> VezBIHelper::create()
{
    const NetworkKind kind = Reachability::shared().defaultRouteKind();
    if (kind == NetworkKind::None || kind == NetworkKind::Unknown)
        return nullptr;
    // The constructor is private, so std::make_shared could not reach it; the object must still be
    // owned by a shared_ptr for shared_from_this() in post().
    std::shared_ptr<VezBIHelper> helper(new VezBIHelper());
    helper->m_snsId = toLowerAscii(DeviceInfo::current()->uniqueIdentifier());
    return helper;
}

// The parameter list refers to a temporary array that lives only until the calling expression
// ends, so it must be read here and not be kept for later.
void VezBIHelper::post(const char* operation, Parameters parameters, bool listens)
{
    auto request = HttpPostConnexion::initWithOperation(operation);
    // Parameters are added in the order listed. addParamValue() takes the value first and the name
    // second, and an absent optional is handed on as it is.
    for (const auto& [name, value] : parameters)
        request->addParamValue(value, name);
    if (listens) {
        // Both handlers capture a shared pointer, so the reporter lives for as long as the request
        // holds them, even after the caller has let it go. A report that does not listen leaves no
        // such reference, and its outcome never reaches this class.
        auto self = shared_from_this();
        request->setDelegate(
            self, [self](const std::string& text) { self->receivedData(text); },
            [self](const std::string& text) { self->receivedError(text); });
    }
    request->execute();
}

void VezBIHelper::install_user()
{
    const auto device = DeviceInfo::current();
    post("user/install!checkInstall",
        { { "uniqueIdentifier", m_snsId }, { "systemName", device->systemName() },
            { "systemVersion", device->systemVersion() }, { "model", device->model() },
            { "name", device->deviceName() }, { "locale_", getLocale() } },
        true);
}

void VezBIHelper::login()
{
    post("user/login!login", { { "snsId", m_snsId } }, true);
}

void VezBIHelper::userConsume(const std::optional<std::string>& type, const std::string& ybl,
    const std::string& prodctNum, const std::string& level, const std::string& saleType)
{
    post("bi/consume_order!consume",
        { { "snsId", m_snsId }, { "type", type }, { "ybl", ybl }, { "prodctNum", prodctNum }, { "level", level },
            { "saleType", saleType } },
        true);
}

void VezBIHelper::userOrder(const std::optional<std::string>& stat, const std::optional<std::string>& ybl,
    const std::optional<std::string>& money, const std::string& type, const std::optional<std::string>& level,
    const std::string& state, const std::string& orderNumber1, const std::string& orderNumber2)
{
    // The older number is prefixed with the installation identifier and a space, so identifier
    // "ab12" and number "77" give "ab12 77"; the newer number goes out unchanged.
    post("bi/consume_order!order",
        { { "snsId", m_snsId }, { "stat", stat }, { "ybl", ybl }, { "money", money }, { "level", level },
            { "type", type }, { "state", state }, { "olderOrderNumber", m_snsId + " " + orderNumber1 },
            { "newOrderNumber", orderNumber2 } },
        true);
}

void VezBIHelper::tutorialStep(std::int32_t step)
{
    post("user/login!recordStat", { { "snsId", m_snsId }, { "stat", number(step) } }, false);
}

void VezBIHelper::updateUserLevel(std::int32_t level)
{
    // tcTime is the main run loop's current time rendered as local time, taken when the report is
    // built.
    post("user/user!updateUserLevel",
        { { "snsId", m_snsId }, { "tcTime", TimeZone::localTimeText(RunLoop::main().now()) },
            { "level", number(level) } },
        false);
}

void VezBIHelper::updateUserLoginCount()
{
    post("user/user!updateUserLoginCount", { { "snsId", m_snsId } }, false);
}

void VezBIHelper::push_token(const std::string& token)
{
    post("user/user!pushToken", { { "snsId", m_snsId }, { "token", token } }, false);
}

void VezBIHelper::updateEnergy(std::int32_t energy, std::int32_t energyMax)
{
    post("notice/energy!updateEnergy",
        { { "snsId", m_snsId }, { "energy", number(energy) }, { "energyMax", number(energyMax) } }, false);
}

void VezBIHelper::updateDailyReward(std::int32_t count)
{
    post("user/user!updateDailyReward", { { "snsId", m_snsId }, { "count", number(count) } }, false);
}

void VezBIHelper::updateGameVersion(const std::string& gameVersion)
{
    post("user/user!updateGameVersion", { { "snsId", m_snsId }, { "gameVersion", gameVersion } }, false);
}

void VezBIHelper::collectionOpinion(
    std::int32_t frame, std::int32_t opera, std::int32_t play, const std::string& yourOpin, const std::string& email)
{
    post("opinion/opinion!collectionOpinion",
        { { "snsId", m_snsId }, { "frame", number(frame) }, { "opera", number(opera) }, { "play", number(play) },
            { "yourOpin", yourOpin }, { "email", email } },
        true);
}

void VezBIHelper::receivedData(const std::string& text)
{
    // lock() yields null if no receiver was set or it has since been destroyed; the text is then
    // dropped.
    if (auto receiver = m_netWorkPool.lock())
        receiver->receivedData(text);
}

void VezBIHelper::receivedError(const std::string& text)
{
    ConsoleLog::debug("VezBIHelper receivedError==>" + text);
    // Errors use the same receiver method as answers, so a receiver can tell them apart only by
    // the text.
    if (auto receiver = m_netWorkPool.lock())
        receiver->receivedData(text);
}

void VezBIHelper::downloadError(const std::string& text)
{
    ConsoleLog::debug("error:" + text);
}

bool VezBIHelper::isISOCountryCode(std::string_view code)
{
    // The search needs the table in ascending order: a new code goes in at its sorted place and
    // the array size grows with it. The comparison is exact, so "CN" is found and "cn" is not.
    return std::binary_search(kCountryCodes.begin(), kCountryCodes.end(), code);
}

std::string VezBIHelper::getLocale()
{
    const std::string identifier = DeviceInfo::current()->localeIdentifier();
    const auto underscore = identifier.find('_');
    // For "en_GB" the underscore is at 2 and substr(3) gives "GB". With no underscore, as in "en",
    // the country is empty, which is not in the table and so becomes kNoCountry.
    std::string country = underscore == std::string::npos ? std::string() : identifier.substr(underscore + 1);
    if (!isISOCountryCode(country))
        country = std::string(kNoCountry);
    ConsoleLog::debug("locale identifier " + identifier + ", country " + country);
    return country;
}

} // namespace tessaly
