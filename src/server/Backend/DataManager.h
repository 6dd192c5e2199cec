#pragma once

#include "foundation/Value.h"
#include "server/Backend/IBackEndServiceManager.h"
#include "server/actionInterface/objcCallback.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace tessaly {

class ErrorVO;
class NetController;
class RecordRegistry;

// Between actions and the network controller: sends an action's command and, as the reply
// handler, reads every reply's envelope ("errorVO", "serverTime", "questVOs") before the action
// sees it. It keeps the calling action's delegate alive from send until the reply has been
// handled, whatever the outcome; an error the caller does not claim gets the popup that the
// error record's action asks for. A write whose outcome is unknown (the network controller did
// not resend it) is followed by a refresh of the player record. Main thread only.
class DataManager : public IBackEndServiceManager, public std::enable_shared_from_this<DataManager> {
public:
    static constexpr const char* kPanelName = "DataManager";
    static constexpr const char* kMultipleSessionsTitle = "Multiple Game Sessions Detected";
    // The edition's words for the server's error codes: panel texts "ServerErrors.a<code>"; the
    // multiple-sessions title is "DataManager.a4".
    static constexpr const char* kErrorPanelName = "ServerErrors";
    // The action id of the player-record refresh that follows a write of unknown outcome.
    static constexpr int kPlayerRefreshActionId = 1013;

    // Null: the shared network controller at each send.
    explicit DataManager(std::weak_ptr<NetController> controller = {});

    // The manager of the innermost server session that holds one, made on first ask.
    static std::shared_ptr<DataManager> getSharedInstance();

    // The records are copied into the call; null when the action gave none.
    void send(std::string_view command, std::int32_t parserType, const objcCallback* onSuccess,
        const objcCallback* onFailure, Value arguments);
    void send(std::string_view command, const objcCallback* onSuccess, const objcCallback* onFailure, Value arguments);

    void handleServiceReply(
        const Value& reply, objcCallback* onSuccess, objcCallback* onFailure, std::int32_t parserType) override;

    // The conversion of parser type 200002: typed objects become registered records or new
    // generic objects of the same type, recursively through arrays and generic objects.
    Value parseASObject(const Value& object) const;
    Value parseArray(const Value& array) const;
    void setRecordRegistry(std::shared_ptr<const RecordRegistry> registry) { m_registry = std::move(registry); }

    // The loading-failed popup.
    void handleServiceFailure();
    // Reads the player record again ("user.getVO"): its reply puts the server's balances into the
    // player model.
    void refreshPlayerRecord();

private:
    std::shared_ptr<NetController> controller() const;
    void handleFailureReply(Value& reply, ErrorVO& error, objcCallback* onFailure);
    std::string panelText(std::string_view key) const;
    // The panel text, or none when the text store has none.
    std::optional<std::string> storedPanelText(std::string_view key, std::string_view panel) const;
    // What the player reads for an error record: the server's message when it is written without
    // Latin letters; otherwise the edition's text for its code when the text store has one (the
    // server's own words, often English, go to the trace), else the server's message as it came.
    void useEditionsText(ErrorVO& error) const;

    std::weak_ptr<NetController> m_controller;
    std::shared_ptr<const RecordRegistry> m_registry;
};

} // namespace tessaly
