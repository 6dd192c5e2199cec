/*
 * Loads the decoration texts for the current language and hands them to the game model. execute()
 * builds the resource key and asks the stream manager for the file; the answer comes back through
 * one of the two callback proxies. Success parses the bytes and stores the result before
 * reporting, while failure reports first and shows a popup only if nobody handled it. Either
 * report may free the action, so it comes after the last use of a member.
 */
#include "server/modelInterface/HOGGetDecorationTextManager.h"

#include "foundation/ConsoleLog.h"
#include "foundation/StringUtils.h"
#include "foundation/XmlDocument.h"
#include "server/Backend/IPopupPresenter.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerServices.h"
#include "server/assets/IResourceStream.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ModelServices.h"
#include "server/modelInterface/ProgramSettings.h"

#include <fmt/format.h>

namespace tessaly {

HOGGetDecorationTextManager::HOGGetDecorationTextManager()
    : success_(this, &HOGGetDecorationTextManager::serviceCallSuccess)
    , failure_(this, &HOGGetDecorationTextManager::onStreamFailure)
{
}

HOGGetDecorationTextManager::~HOGGetDecorationTextManager()
{
    // The stream manager holds the two callbacks by address: they must not outlive this.
    if (auto stream = m_stream.lock())
        stream->unregisterForUpdates(m_key, &success_, &failure_);
}

// The folder must bring its own trailing slash: "de/" gives "xml/de/text_manager_decorations.xml".
std::string HOGGetDecorationTextManager::resourceKey(std::string_view languageFolder)
{
    return fmt::format("xml/{}{}", languageFolder, kFileName);
}

void HOGGetDecorationTextManager::execute()
{
    TRACE_SCOPE(kTraceInfo, "self={}, xml_version={}", fmt::ptr(this), ProgramSettings::languageFolder());
    m_key = resourceKey(ProgramSettings::languageFolder());
    auto stream = ModelServices::current().resourceStream;
    // Without a manager the failure is reported from inside execute(), so the caller can get its
    // answer before this call returns.
    if (!stream) {
        TRACE(kTraceErr, "no resource stream manager");
        serviceCallFailure(m_key);
        return;
    }
    // Set before the request, so that an answer arriving during the call clears it and nothing is
    // written to the action afterwards.
    m_stream = stream;
    stream->stream(m_key, IResourceStream::kClassNormal, false, &success_, &failure_);
}

Value HOGGetDecorationTextManager::parseDecorationTexts(std::string_view bytes)
{
    Value texts = Value::dictionary();
    if (!isValidUtf8(bytes)) {
        ConsoleLog::warning("xml data null.....");
        return texts;
    }
    auto document = XmlDocument::fromBytes(bytes, kFileName);
    if (!document) {
        ConsoleLog::warning("file not found");
        return texts;
    }
    auto elements = document->select("root/*");
    if (!elements)
        return texts;
    // For example, <root><oak><title>Oak</title></oak></root> becomes {"oak": {"title": "Oak"}}.
    for (const XmlElement& element : *elements) {
        Value entry = Value::dictionary();
        // Elements only: the whitespace that indents a file is no text of the decoration.
        for (const XmlElement& child : element.childElements())
            entry.set(child.localName(), child.stringValue());
        texts.set(element.localName(), entry);
    }
    return texts;
}

void HOGGetDecorationTextManager::serviceCallSuccess(
    const std::string& resourceId, const std::uint8_t* bytes, std::size_t size)
{
    TRACE_SCOPE(kTraceInfo, "self={}", fmt::ptr(this));
    m_stream.reset(); // answered: nothing left to withdraw
    // Null bytes become an empty view, whatever size says, so the parser never reads through a
    // null pointer.
    std::string_view text = bytes ? std::string_view(reinterpret_cast<const char*>(bytes), size) : std::string_view();
    Value texts = parseDecorationTexts(text);
    // The whole dictionary is replaced, so an unreadable file also clears texts loaded earlier.
    if (auto model = ModelManager::getModelManagerInstance()->getModelAs<GameModel>(GameModel::kClassName))
        model->decorationTextManager = texts;
    else
        TRACE(kTraceErr, "no game model for the decoration texts");
    success(Value()); // may free this action: nothing of it is touched afterwards
}

// Fits the three-argument callback signature; the bytes and the returned flag are dropped.
void HOGGetDecorationTextManager::onStreamFailure(const std::string& resourceId, const std::uint8_t*, std::size_t)
{
    serviceCallFailure(resourceId);
}

bool HOGGetDecorationTextManager::serviceCallFailure(const std::string& resourceId)
{
    TRACE_SCOPE(kTraceErr, "self={}, key={}", fmt::ptr(this), resourceId);
    // Cleared before fail(), so a destructor run from there has no request to withdraw.
    m_stream.reset();
    ConsoleLog::error("callback working ... failure " + resourceId);
    // fail() may free this action; only locals and program-wide services are used after it.
    bool handled = fail(Value::dictionary({ { "key", resourceId } }));
    if (!handled) {
        if (auto popups = ServerServices::current().popups)
            popups->showLoadingFailedPopUp();
        else
            ConsoleLog::error("decoration texts failed to load and no popup can say so");
    }
    return true;
}

} // namespace tessaly
