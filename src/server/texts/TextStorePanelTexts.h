#pragma once

#include "server/modelInterface/IPanelTextSource.h"

namespace tessaly {

// The gateway's panel texts ("DataManager.a1" and the like) from the text store; the key path
// while the store does not exist.
class TextStorePanelTexts : public IPanelTextSource {
public:
    std::string getPanelTextByKey(std::string_view key, std::string_view panelName) override;
};

} // namespace tessaly
