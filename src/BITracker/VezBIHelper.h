#pragma once

#include "BITracker/VezBIReceiver.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tessaly {

// Builds the partner's analytics reports. A caller makes one reporter per report: create(),
// one report operation, then lets it go; the request keeps it alive while it needs it. Every
// report identifies the player by this installation's identifier. Nothing is retried.
class VezBIHelper : public std::enable_shared_from_this<VezBIHelper> {
public:
    // Null when the device has no network: the caller's report is silently skipped.
    static std::shared_ptr<VezBIHelper> create();

    const std::string& snsId() const { return m_snsId; }
    // An optional listener for answers; nothing in the game sets one.
    void setNetWorkPool(std::weak_ptr<VezBIReceiver> receiver) { m_netWorkPool = std::move(receiver); }

    void install_user();
    void login();
    void userConsume(const std::optional<std::string>& type, const std::string& ybl, const std::string& prodctNum,
        const std::string& level, const std::string& saleType);
    void userOrder(const std::optional<std::string>& stat, const std::optional<std::string>& ybl,
        const std::optional<std::string>& money, const std::string& type, const std::optional<std::string>& level,
        const std::string& state, const std::string& orderNumber1, const std::string& orderNumber2);
    void tutorialStep(std::int32_t step);
    void updateUserLevel(std::int32_t level);
    void updateUserLoginCount();
    void push_token(const std::string& token);
    void updateEnergy(std::int32_t energy, std::int32_t energyMax);
    void updateDailyReward(std::int32_t count);
    void updateGameVersion(const std::string& gameVersion);
    void collectionOpinion(std::int32_t frame, std::int32_t opera, std::int32_t play, const std::string& yourOpin,
        const std::string& email);

    // The request's answer and error handlers, and the download error report.
    void receivedData(const std::string& text);
    void receivedError(const std::string& text);
    void downloadError(const std::string& text);

    // The country part of the current locale ("zh_CN" gives "CN"), or "N_O" when there is none
    // or it is not an ISO 3166 country code.
    static std::string getLocale();
    static bool isISOCountryCode(std::string_view code);

    static constexpr std::string_view kNoCountry = "N_O";

private:
    using Parameters = std::initializer_list<std::pair<const char*, std::optional<std::string>>>;

    VezBIHelper() = default;
    void post(const char* operation, Parameters parameters, bool listens);

    std::string m_snsId;
    std::weak_ptr<VezBIReceiver> m_netWorkPool;
};

} // namespace tessaly
