/*
 * Implements four service interfaces without any real effect: calls that would show, report or
 * fetch something are only counted or stored in public fields, in the order they arrive. The
 * questions the game asks, such as whether a popup is visible or a mission has a story quest, are
 * answered from public fields that the holder sets beforehand. Recording and answering are not
 * linked: queueing a popup does not make it visible.
 */
#pragma once

#include "foundation/Value.h"
#include "server/modelInterface/IGameScreens.h"
#include "server/modelInterface/IPartnerReporter.h"
#include "server/modelInterface/IScenePrefetcher.h"
#include "server/modelInterface/IStoryQuests.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tessaly {

// Recording stand-ins for the shell, the garden bars, the partner feed, the quest manager and the
// scene archive manager, until their subsystems exist.

class RecordingGameScreens : public IGameScreens {
public:
    struct Shown {
        std::string className;
        Value data;
    };

    bool isTutorialMode() const override { return tutorialMode; }
    void addQueuedPopup(const std::string& className, const Value& data) override
    {
        // Kept apart from sceneOnly, so it stays clear which of the two calls asked for a popup;
        // the order between the two lists is not recorded.
        queued.push_back({ className, data });
    }
    void showPopupInOnlyHogMode(const std::string& className, const Value& data) override
    {
        sceneOnly.push_back({ className, data });
    }
    bool isPopupVisible(const std::string& className) const override { return visible.count(className) != 0; }
    void updateISOTopHud() override { ++topHudUpdates; }
    void updateReputation() override { ++reputationUpdates; }
    void dailyBonusInit() override { ++dailyBonusInits; }
    void userDidSignificantEvent() override { ++significantEvents; }

    bool tutorialMode = false;
    std::set<std::string> visible;
    std::vector<Shown> queued;
    std::vector<Shown> sceneOnly;
    int topHudUpdates = 0;
    int reputationUpdates = 0;
    int dailyBonusInits = 0;
    int significantEvents = 0;
};

class RecordingPartnerReporter : public IPartnerReporter {
public:
    struct Consume {
        // Optional, so that a missing type can be told from an empty one.
        std::optional<std::string> type;
        std::string ybl, product, level, saleType;
    };

    void updateUserLoginCount() override { ++loginCountReports; }
    void userConsume(const std::optional<std::string>& type, const std::string& ybl, const std::string& product,
        const std::string& level, const std::string& saleType) override
    {
        consumed.push_back({ type, ybl, product, level, saleType });
    }
    void userOrder(const std::string& stat, const std::string& ybl, const std::string& money, const std::string& type,
        const std::string& level, const std::string& state, const std::string& orderNumber1,
        const std::string& orderNumber2) override
    {
        // Each order is a row of eight strings in parameter order, so readers go by position:
        // row[0] is stat, row[2] money, row[5] state and row[7] orderNumber2. A change in the
        // parameter order moves these positions.
        orders.push_back({ stat, ybl, money, type, level, state, orderNumber1, orderNumber2 });
    }
    std::vector<std::vector<std::string>> orders;

    int loginCountReports = 0;
    std::vector<Consume> consumed;
};

class SetStoryQuests : public IStoryQuests {
public:
    bool isAnyStoryQuestByMID(std::int32_t missionId) const override { return missions.count(missionId) != 0; }
    std::set<std::int32_t> missions; // missions with an active story quest
};

class RecordingScenePrefetcher : public IScenePrefetcher {
public:
    void prefetchSceneWithUrls(const Value& entries) override { requests.push_back(entries); }
    std::vector<Value> requests;
};

} // namespace tessaly
