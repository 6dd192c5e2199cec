/*
 * Answers panel texts from the text store, or with the key path when the lookup gives none.
 */
#include "server/texts/TextStorePanelTexts.h"

#include "server/texts/UITextManager.h"

namespace tessaly {

std::string TextStorePanelTexts::getPanelTextByKey(std::string_view key, std::string_view panelName)
{
    return UITextManager::getPanelTextByKey(key, panelName).value_or(keyPath(key, panelName));
}

} // namespace tessaly
