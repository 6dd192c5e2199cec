/*
 * Loads the dialogue steps of a quest action from an XML resource and hands them to the
 * QuestManager. execute() builds the resource path from the action parameter and asks the resource
 * stream for it; the answer comes back through one of two callbacks, which deliver an array of
 * step dictionaries and then finish the action with success() or fail(). The callbacks rely on
 * questId and actionSortOrder, which execute() fills in beforehand.
 */
#include "quests/ActionInterstitialsGetTexts.h"

#include "foundation/ConsoleLog.h"
#include "foundation/RunLoop.h"
#include "foundation/StringUtils.h"
#include "foundation/XmlDocument.h"
#include "quests/QuestManager.h"
#include "server/Logger/TraceLog.h"
#include "server/assets/IResourceStream.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/modelInterface/WorldLinks.h"

#include <fmt/format.h>

namespace tessaly {

namespace {

constexpr const char* kDialogueFolder = "Interstitials/XML/";

std::optional<std::string> firstAttribute(const XmlElement& element, const char* name)
{
    return element.attribute(name);
}

} // namespace

ActionInterstitialsGetTexts::ActionInterstitialsGetTexts()
    : success_(this, &ActionInterstitialsGetTexts::serviceCallSuccess)
    , failure_(this, &ActionInterstitialsGetTexts::serviceCallFailure)
{
}

ActionInterstitialsGetTexts::ActionInterstitialsGetTexts(const Args& args)
    : ActionInterstitialsGetTexts()
{
    // The keys must match those execute() reads back; args.kind travels as "interstitialTypeName".
    m_actionParameter
        = Value::dictionary({ { "questActionName", args.questActionName }, { "interstitialTypeName", args.kind },
            { "questId", args.questId }, { "actionSortOrder", args.actionSortOrder } });
}

// m_stream is empty before a request and after either callback, so only a request still pending is
// unregistered.
ActionInterstitialsGetTexts::~ActionInterstitialsGetTexts()
{
    // The stream manager holds the two callbacks by address: they must not outlive this.
    if (auto stream = m_stream.lock())
        stream->unregisterForUpdates(m_key, &success_, &failure_);
}

std::optional<std::string> ActionInterstitialsGetTexts::dialoguePath(
    std::string_view languageFolder, std::string_view kind, std::string_view questActionName)
{
    // The name comes from the server: it may not climb out of the dialogue folder.
    if (questActionName.empty() || questActionName.front() == '/' || questActionName.find("..") != std::string::npos
        || questActionName.find('\\') != std::string::npos)
        return std::nullopt;
    // The parts are joined without separators, so the language folder has to bring its own
    // trailing slash: "en/", "Intro" and "Quest1" give "Interstitials/XML/en/IntroQuest1.xml".
    return fmt::format("{}{}{}{}.xml", kDialogueFolder, languageFolder, kind, questActionName);
}

void ActionInterstitialsGetTexts::execute()
{
    questId = stringValueOf(m_actionParameter["questId"]);
    actionSortOrder = stringValueOf(m_actionParameter["actionSortOrder"]);
    const std::string name = stringValueOf(m_actionParameter["questActionName"]);
    TRACE_SCOPE(kTraceInfo, "quest {} action {} ({})", questId, actionSortOrder, name);
    auto path = dialoguePath(
        ProgramSettings::languageFolder(), stringValueOf(m_actionParameter["interstitialTypeName"]), name);
    auto stream = worldLinksOf(server()).resourceStream;
    if (!path || !stream) {
        TRACE(kTraceErr, "dialogue \"{}\" not loaded: {}", name,
            path ? "no resource stream" : "name leaves the catalogue");
        // Told on the next turn, as a load would be: the quest that asked is stored by then.
        std::weak_ptr<Action> weak = weak_from_this();
        // The lambda holds only a weak pointer, so an action freed before that turn is skipped
        // rather than kept alive.
        RunLoop::main().performOnMain([weak] {
            if (auto self = std::static_pointer_cast<ActionInterstitialsGetTexts>(weak.lock()))
                self->serviceCallFailure(self->m_key, nullptr, 0);
        });
        return;
    }
    // Both members are stored before the request, as the destructor needs them to unregister. A
    // callback run from inside stream() would clear m_stream, and an assignment after the call
    // would set it again.
    m_key = *path;
    m_stream = stream;
    stream->stream(m_key, IResourceStream::kClassNormal, false, &success_, &failure_);
}

// The result is an array in every case: bytes that are not UTF-8, XML that does not parse or a
// failed selection give an empty one. Steps keep the order in which the selection returns them.
Value ActionInterstitialsGetTexts::parseDialogue(std::string_view bytes)
{
    Value steps = Value::array();
    auto document = isValidUtf8(bytes) ? XmlDocument::fromBytes(bytes, "dialogue") : Result<XmlDocument>::failure("");
    if (!document) {
        ConsoleLog::warning("file not found");
        return steps;
    }
    auto elements = document->select("root/dialog/*");
    if (!elements)
        return steps;
    for (const XmlElement& step : *elements) {
        const auto speakers = step.elementsForName("char_by_name");
        const auto lines = step.elementsForName("text");
        // A step needs both a speaker and a text, or it is left out whole; of several, the first
        // of each counts.
        if (speakers.empty() || lines.empty())
            continue;
        const XmlElement& speaker = speakers.front();
        // In this order; the record ends at the first value that is absent.
        const std::optional<std::string> values[] = {
            firstAttribute(step, "next_step_delay"),
            speaker.stringValue(),
            firstAttribute(speaker, "exit_after"),
            firstAttribute(speaker, "flip").value_or("false"),
            firstAttribute(speaker, "frame"),
            firstAttribute(speaker, "side"),
            lines.front().stringValue(),
        };
        // Runs parallel to the values above: an entry added to one list needs its partner at the
        // same position in the other.
        static constexpr const char* kKeys[]
            = { "next_step_delay", "char_by_name", "exit_after", "flip", "frame", "side", "text" };
        Value record = Value::dictionary();
        // A step without "exit_after" keeps only "next_step_delay" and "char_by_name", even if its
        // text is there. "flip" cannot end a record, since it falls back to "false".
        for (std::size_t i = 0; i < std::size(kKeys) && values[i]; ++i)
            record.set(kKeys[i], Value(*values[i]));
        steps.append(std::move(record));
    }
    return steps;
}

void ActionInterstitialsGetTexts::deliver(const Value& steps)
{
    // Stays -1 for any other action id, and then nothing is delivered.
    int type = -1;
    if (actionId() == ActionObject::kIntroLoadActionId)
        type = 0;
    else if (actionId() == ActionObject::kOutroLoadActionId)
        type = 1;
    if (type >= 0)
        QuestManager::sharedInstance()->updateQuestActionInterstitialsWithData(steps, questId, actionSortOrder, type);
}

void ActionInterstitialsGetTexts::serviceCallSuccess(
    const std::string& resourceId, const std::uint8_t* bytes, std::size_t size)
{
    TRACE_SCOPE(kTraceInfo, "key={}", resourceId);
    // The request is answered, so the destructor has nothing left to unregister.
    m_stream.reset();
    const std::string_view text
        = bytes ? std::string_view(reinterpret_cast<const char*>(bytes), size) : std::string_view();
    // The action may be freed by success(): the steps are handed over first.
    auto self = shared_from_this();
    deliver(parseDialogue(text));
    success(Value());
}

void ActionInterstitialsGetTexts::serviceCallFailure(const std::string& resourceId, const std::uint8_t*, std::size_t)
{
    TRACE_SCOPE(kTraceErr, "key={}", resourceId);
    m_stream.reset();
    ConsoleLog::error("callback working ... failure " + resourceId);
    auto self = shared_from_this();
    // An empty array still reaches the quest manager, by the same route as loaded steps.
    deliver(Value::array());
    fail(Value::dictionary({ { "key", resourceId } }));
}

} // namespace tessaly
