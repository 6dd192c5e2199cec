/*
 * Answers for popups that have no class of their own by showing a generic message box with texts
 * looked up under the missing class's name. registerFor installs a factory per name, and a popup
 * made that way keeps its name in m_standsFor until initWithDict builds the box from it.
 */
#include "shell/popups/StandInPopUp.h"

#include "server/Logger/TraceLog.h"
#include "server/texts/UITextManager.h"
#include "shell/ViewManager.h"

namespace tessaly {

namespace {

std::string standInText(const std::string& className, const char* key)
{
    return UITextManager::getUITextByKey(key, className).value_or(className + "." + key);
}

} // namespace

StandInPopUp::StandInPopUp(std::string standsFor)
    : m_standsFor(std::move(standsFor))
{
}

bool StandInPopUp::initWithDict(const Value&)
{
    TRACE_LINE(kTraceInfo, "{} is not built yet: its message stands in", m_standsFor);
    return GenericPopUp::initWithDict(Value::dictionary({
        { kStyleKey, Value::integer(kPopUpNormal) },
        { kTitleKey, Value(standInText(m_standsFor, "title")) },
        { kMessageKey, Value(standInText(m_standsFor, "message")) },
        { kButton1TextKey, Value(standInText(m_standsFor, "button")) },
    }));
}

void StandInPopUp::registerFor(ViewManager& manager, std::initializer_list<const char*> classNames)
{
    for (const char* name : classNames) {
        if (manager.hasPopupClass(name))
            continue;
        // The factory runs later, so it captures its own copy of the name rather than the loop's
        // pointer.
        std::string className(name);
        manager.registerPopupClass(className, [className] { return std::make_shared<StandInPopUp>(className); });
    }
}

} // namespace tessaly
