#pragma once

#include "foundation/Value.h"
#include "server/actionInterface/Action.h"
#include "server/assets/callback_proxy.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tessaly {

class IResourceStream;

// The start-up job that reads the decoration texts ("xml/<language>text_manager_decorations.xml")
// through the resource stream manager into the game model: for each child element of the
// document element, its child nodes' texts by local name. A file that loads but cannot be read
// still ends in success, with an empty dictionary; a failed load ends in failure and, when the
// caller does not handle it, shows the loading-failed popup.
class HOGGetDecorationTextManager : public Action {
public:
    static constexpr const char* kClassName = "HOGGetDecorationTextManager";
    static constexpr int kStartupActionId = 1004;
    static constexpr const char* kFileName = "text_manager_decorations.xml";

    HOGGetDecorationTextManager();
    ~HOGGetDecorationTextManager() override;

    void execute() override;
    void serviceCallSuccess(const std::string& resourceId, const std::uint8_t* bytes, std::size_t size);
    // Answers YES: the failure has been dealt with here.
    bool serviceCallFailure(const std::string& resourceId);

    // The resource key for a language folder.
    static std::string resourceKey(std::string_view languageFolder);
    // The decoration texts of a file's bytes; an empty dictionary for bytes that are not UTF-8
    // or not XML.
    static Value parseDecorationTexts(std::string_view bytes);

private:
    void onStreamFailure(const std::string& resourceId, const std::uint8_t* bytes, std::size_t size);

    callback_proxy<HOGGetDecorationTextManager> success_;
    callback_proxy<HOGGetDecorationTextManager> failure_;
    std::weak_ptr<IResourceStream> m_stream; // the manager asked, to withdraw from if still waiting
    std::string m_key;
};

} // namespace tessaly
