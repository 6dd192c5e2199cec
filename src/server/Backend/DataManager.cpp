/*
 * Carries commands out to the network controller and sorts the replies that come back. On the way
 * out, send copies the callback records and ties the caller's delegate to them. On the way back,
 * handleServiceReply converts the reply if its parser type asks for it, reads the error code, and
 * then either updates the clock and quests and calls the success callback, or picks the error text
 * and passes the failure on. The popups, texts, quests and game clock come from the current
 * ServerServices, and most uses allow for one being absent.
 */
#include "server/Backend/DataManager.h"

#include "amf/AmfOptions.h"
#include "amf/KeyedDecoder.h"
#include "amf/RecordRegistry.h"
#include "foundation/ConsoleLog.h"
#include "foundation/StringUtils.h"
#include "server/Backend/IPopupPresenter.h"
#include "server/ErrorVO.h"
#include "server/Logger/TraceLog.h"
#include "server/Logger/TraceMasking.h"
#include "server/NetController/NetController.h"
#include "server/ServerRecords.h"
#include "server/ServerServices.h"
#include "server/ServerSession.h"
#include "server/actionInterface/Action.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/IGameModelClock.h"
#include "server/modelInterface/IPanelTextSource.h"
#include "server/modelInterface/IQuestUpdater.h"
#include "server/player/ReplyFigures.h"
#include "server/player/UserInfoAction.h"

#include <fmt/format.h>

#include <algorithm>

namespace tessaly {

namespace {

// An "errorVO" that is present but not a record at all: a failure of unknown kind.
constexpr std::int32_t kMalformedErrorCode = -1;

// Ends the hold on the caller's delegate when the reply has been handled, on every path.
class DelegateHoldRelease {
public:
    DelegateHoldRelease(objcCallback* success, objcCallback* failure)
        : m_success(success)
        , m_failure(failure)
    {
    }
    // Runs at whichever return ends handleServiceReply, and so after the callbacks have been
    // invoked. Either pointer may be null.
    ~DelegateHoldRelease()
    {
        if (m_success)
            m_success->delegateHold.reset();
        if (m_failure)
            m_failure->delegateHold.reset();
    }
    // A copy would end the hold as soon as it was destroyed, possibly while the reply was still
    // being handled.
    DelegateHoldRelease(const DelegateHoldRelease&) = delete;
    DelegateHoldRelease& operator=(const DelegateHoldRelease&) = delete;

private:
    // Not owned: both records must outlive this object.
    objcCallback* m_success;
    objcCallback* m_failure;
};

} // namespace

// Held weakly, so the manager does not keep the controller alive.
DataManager::DataManager(std::weak_ptr<NetController> controller)
    : m_controller(std::move(controller))
{
}

std::shared_ptr<DataManager> DataManager::getSharedInstance()
{
    return ServerSession::dataManager();
}

// The lookup is repeated on each call. The shared instance therefore also takes over when a
// controller given at construction has since been destroyed.
std::shared_ptr<NetController> DataManager::controller() const
{
    if (auto controller = m_controller.lock())
        return controller;
    return NetController::instance();
}

// Replies to this form reach the callbacks unconverted, since handleServiceReply runs
// parseASObject only for kParserTypeGeneric.
void DataManager::send(
    std::string_view command, const objcCallback* onSuccess, const objcCallback* onFailure, Value arguments)
{
    send(command, kParserTypeRecords, onSuccess, onFailure, std::move(arguments));
}

void DataManager::send(std::string_view command, std::int32_t parserType, const objcCallback* onSuccess,
    const objcCallback* onFailure, Value arguments)
{
    TRACE_LINE(kTraceInfo, "command={}, parserType={}, successFunction={}, failureFunction={}, args={}", command,
        parserType, onSuccess != nullptr, onFailure != nullptr, describeShape(arguments));

    // The caller may drop its own reference before the reply comes: hold its delegate until then.
    std::shared_ptr<ActionManagerDelegate> hold;
    // One delegate is held for both outcomes, found through the success record, or through the
    // failure record when there is no success record. If the action or its delegate is already
    // gone, the hold stays null and the call is sent all the same.
    const objcCallback* holder = onSuccess ? onSuccess : onFailure;
    if (holder) {
        if (auto action = holder->target.lock())
            hold = action->delegate().lock();
    }
    // Copies, because the hold must be written into the records while the caller's own are const,
    // and because the call outlasts this function.
    std::optional<objcCallback> success;
    std::optional<objcCallback> failure;
    if (onSuccess) {
        success = *onSuccess;
        success->delegateHold = hold;
    }
    if (onFailure) {
        failure = *onFailure;
        failure->delegateHold = hold;
    }
    auto net = controller();
    net->callService(command, parserType, std::move(arguments), std::move(success), std::move(failure), net);
}

// Gives the key path itself when there is no text source, so the caller gets a string in either
// case. Use storedPanelText where a missing text has to be noticed.
std::string DataManager::panelText(std::string_view key) const
{
    if (auto texts = ServerServices::current().texts)
        return texts->getPanelTextByKey(key, kPanelName);
    return IPanelTextSource::keyPath(key, kPanelName);
}

std::optional<std::string> DataManager::storedPanelText(std::string_view key, std::string_view panel) const
{
    auto texts = ServerServices::current().texts;
    if (!texts)
        return std::nullopt;
    std::string text = texts->getPanelTextByKey(key, panel);
    // A text equal to its own key path is how the store shows that it has no entry, so it counts
    // as missing.
    if (text == IPanelTextSource::keyPath(key, panel))
        return std::nullopt;
    return text;
}

void DataManager::useEditionsText(ErrorVO& error) const
{
    // A message without a Latin letter is already in the player's characters: it stands.
    const auto latin = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (error.errorMessage && std::none_of(error.errorMessage->begin(), error.errorMessage->end(), latin))
        return;
    // The code itself is the key: error 12 looks up "12" in the kErrorPanelName panel.
    auto text = storedPanelText(std::to_string(error.errorCode), kErrorPanelName);
    if (!text)
        return;
    // Has to precede the assignment below, which overwrites the server's words in the record.
    if (error.errorMessage)
        TRACE_LINE(kTraceInfo, "server error {}: {}", error.errorCode, *error.errorMessage);
    error.errorMessage = std::move(text);
}

// Exactly one route is taken per reply: success, multiple sessions or failure. A missing or null
// "errorVO" counts as success, as does a record whose code is kSuccess.
void DataManager::handleServiceReply(
    const Value& received, objcCallback* onSuccess, objcCallback* onFailure, std::int32_t parserType)
{
    TRACE_LINE(kTraceInfo, "asObj={}, onSuccess={}, onFailure={}, parserType={}", describeShape(received),
        onSuccess != nullptr, onFailure != nullptr, parserType);
    DelegateHoldRelease release(onSuccess, onFailure);
    const ServerServices services = ServerServices::current();

    // Converted first, so that the error record read below is the one the callbacks receive.
    Value reply = parserType == kParserTypeGeneric ? parseASObject(received) : received;

    std::int32_t code = ErrorVO::kSuccess;
    std::shared_ptr<ErrorVO> error;
    if (const Value* errorValue = reply.find("errorVO"); errorValue && !errorValue->isNullish()) {
        error = ErrorVO::fromValue(*errorValue);
        // An "errorVO" that cannot be read as a record still counts as a failure. The substitute
        // record has no message, so useEditionsText or handleFailureReply has to supply one.
        if (!error) {
            error = std::make_shared<ErrorVO>();
            error->errorCode = kMalformedErrorCode;
        }
        code = error->errorCode;
    }

    if (code == ErrorVO::kSuccess) {
        // Without a success callback the reply ends here, and neither its server time nor its
        // quests are applied.
        if (!onSuccess)
            return;
        // Set before the quests and the callback, so that both already run against the new server
        // time.
        if (const Value* serverTime = reply.find("serverTime"); serverTime && !serverTime->isNullish()) {
            if (services.gameModel)
                services.gameModel->setM_currentServerTime(longLongValueOf(*serverTime));
        }
        if (const Value* quests = reply.find("questVOs"); quests && !quests->isNullish()) {
            // A figure no server of the game sends reaches no bar: the reply is a malformed one.
            if (auto why = ReplyFigureRules::refusedQuestProgress(*quests)) {
                TRACE_LINE(kTraceErr, "the reply's questVOs are refused: {}", *why);
                ErrorVO malformed;
                malformed.errorCode = kMalformedErrorCode;
                // The reply arrived without an error, so one is written into it: the failure
                // callback reads its error from the reply, not from the local record. The success
                // callback is not called, and the quests stay untouched.
                reply.set("errorVO", Value::dictionary({ { "errCode", kMalformedErrorCode } }));
                handleFailureReply(reply, malformed, onFailure);
                return;
            }
            if (services.quests)
                services.quests->updateQuests(*quests);
        }
        onSuccess->invoke(reply);
        return;
    }

    useEditionsText(*error);
    // Neither callback is invoked in this case; the popup, or the log when there is no presenter,
    // is the only outcome. The title falls back to the built-in one when the text store has none.
    if (code == ErrorVO::kMultipleSessions) {
        if (services.popups)
            services.popups->showServiceCallFailurePopUp(
                error->errorMessage, storedPanelText("4", kPanelName).value_or(kMultipleSessionsTitle));
        else
            ConsoleLog::error("DataManager: multiple game sessions detected");
        return;
    }

    // The failure is handled first and the refresh follows, whether or not the callback claimed
    // the error, and even when there was no failure callback.
    handleFailureReply(reply, *error, onFailure);
    if (code == ErrorVO::kUnconfirmedWrite)
        refreshPlayerRecord();
}

// Without a failure callback the error is dropped here with no popup. Otherwise the callback is
// asked first, and a true result means it has dealt with the error, so nothing more is shown.
void DataManager::handleFailureReply(Value& reply, ErrorVO& error, objcCallback* onFailure)
{
    const ServerServices services = ServerServices::current();
    if (!onFailure)
        return;
    // Fills the gap before the callback runs, so that the callback and the popup below have the
    // same text.
    if (!error.errorMessage)
        error.errorMessage = panelText("3");
    // The failure callback reads the record from the reply: write the text there too.
    Value errorInReply = reply["errorVO"];
    if (errorInReply.isKeyed())
        errorInReply.set("errMsg", *error.errorMessage);
    bool handled = onFailure->invoke(reply);
    if (handled)
        return;

    // An absent action becomes an empty string, which matches neither named case and so leads to
    // the general service failure popup.
    const std::string action = error.errorAction.value_or("");
    if (action == ErrorVO::kActionNotify) {
        Value data = Value::dictionary({
            { "style", 0 },
            { "title", panelText("1") },
            { "message", error.errorMessage ? Value(*error.errorMessage) : Value() },
            { "button1Text", panelText("2") },
            { "popupSize", "small" },
        });
        if (services.popups)
            services.popups->showPopup("GenericPopUp", PopupParent::PopupLayer, data);
    } else if (action == "ignore") {
        // The server asks for nothing to be shown.
    } else if (services.popups) {
        services.popups->showServiceCallFailurePopUp(std::nullopt, std::nullopt);
    } else {
        ConsoleLog::error(fmt::format("DataManager: unhandled server error {}", error.errorCode));
    }
}

void DataManager::refreshPlayerRecord()
{
    // A plain read, so it is resent and, while the server cannot be reached, held until the
    // connection is back; its reply puts the server's balances into the player model.
    TRACE_LINE(kTraceInfo, "refreshing the player record after a write of unknown outcome");
    ActionManager::sharedInstance()->execute<UserInfoAction>(kPlayerRefreshActionId, {});
}

// Works from the outside in and builds new values instead of changing the one it is given. A value
// that is not an object, or an object without a class name, comes back as it is, with its members
// not visited.
Value DataManager::parseASObject(const Value& object) const
{
    if (!object.isObject() || object.className().empty())
        return object;
    const std::string& className = object.className();
    // A registry set on this manager replaces the shared one entirely; the two are not merged.
    std::shared_ptr<const RecordRegistry> registry = m_registry ? m_registry : sharedRecordRegistry();
    if (registry->contains(className)) {
        auto record = registry->create(className, KeyedDecoder(object));
        // The original entries are kept beside the decoded record, so lookups by key, such as the
        // one for "errorVO", still work on the converted value. Members of a registered class are
        // not walked here, as decoding them is left to the registry.
        return Value::object(className, object.entries(), std::move(record));
    }
    Dictionary members;
    for (const auto& [key, value] : object.entries()) {
        ConsoleLog::debug("Key: " + key + "  Class " + className + " ");
        if (value.isArray())
            members.set(key, parseArray(value));
        else if (value.isObject())
            members.set(key, parseASObject(value));
        else
            members.set(key, value);
    }
    return Value::object(className, std::move(members));
}

// Keeps the number and order of the items; plain values, nulls included, are carried over
// unchanged. Calls itself for nested arrays and parseASObject for objects, so typed objects are
// reached at any depth of arrays.
Value DataManager::parseArray(const Value& array) const
{
    std::vector<Value> items;
    items.reserve(array.size());
    for (const auto& item : array.items()) {
        if (item.isObject())
            items.push_back(parseASObject(item));
        else if (item.isArray())
            items.push_back(parseArray(item));
        else
            items.push_back(item);
    }
    return Value::array(std::move(items));
}

void DataManager::handleServiceFailure()
{
    if (auto popups = ServerServices::current().popups)
        popups->showLoadingFailedPopUp();
    else
        ConsoleLog::error("DataManager: loading failed");
}

} // namespace tessaly
