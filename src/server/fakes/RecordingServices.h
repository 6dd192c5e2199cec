#pragma once

#include "foundation/Value.h"
#include "server/NetController/IErrorTracker.h"
#include "server/NetController/IServerParametersSource.h"
#include "server/modelInterface/IGameModelClock.h"
#include "server/modelInterface/IPanelTextSource.h"
#include "server/modelInterface/IQuestUpdater.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// Recording stand-ins for the game model, quest manager, text store, tracker and request
// parameters, until their subsystems exist.

class RecordingGameModelClock : public IGameModelClock {
public:
    void setGameStartTime(std::int64_t serverSeconds) override { gameStartTime = serverSeconds; }
    void setGameStartTimeClient(double clientSeconds) override { gameStartTimeClient = clientSeconds; }
    void setM_currentServerTime(std::int64_t serverSeconds) override { currentServerTime = serverSeconds; }

    std::optional<std::int64_t> gameStartTime;
    std::optional<double> gameStartTimeClient;
    std::optional<std::int64_t> currentServerTime;
};

class RecordingQuestUpdater : public IQuestUpdater {
public:
    void updateQuests(const Value& questVOs) override { updates.push_back(questVOs); }
    std::vector<Value> updates;
};

class MapPanelTextSource : public IPanelTextSource {
public:
    std::string getPanelTextByKey(std::string_view key, std::string_view panelName) override
    {
        std::string path = keyPath(key, panelName);
        auto it = texts.find(path);
        return it == texts.end() ? path : it->second;
    }
    std::map<std::string, std::string> texts; // by key path, "DataManager.a1"
};

class RecordingErrorTracker : public IErrorTracker {
public:
    struct Event {
        std::string error, context, message;
    };
    void trackErrorFor(const std::string& error, const std::string& context, const std::string& message) override
    {
        events.push_back({ error, context, message });
    }
    std::vector<Event> events;
};

// The gateway address followed by a fixed query. A query without a signature gets a nonce of its
// own for each address, as the game signs every call (the local server carries out no unsigned
// change); a server without a salt takes any nonce.
class FixedParametersSource : public IServerParametersSource {
public:
    explicit FixedParametersSource(std::string query = "sn_type=iphone")
        : m_query(std::move(query))
    {
    }
    std::string getParametersURL(std::string_view gatewayURL) override
    {
        ++calls;
        const bool signedQuery = m_query.find("mb_sig_nonce=") != std::string::npos;
        return std::string(gatewayURL) + "?" + m_query
            + (signedQuery ? std::string() : "&mb_sig_nonce=fixed" + std::to_string(calls));
    }
    int calls = 0;

private:
    std::string m_query;
};

} // namespace tessaly
