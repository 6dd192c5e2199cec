#pragma once

#include "foundation/Value.h"
#include "server/actionInterface/Action.h"
#include "server/assets/callback_proxy.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

class IResourceStream;

// Loads one dialogue file of a quest action ("Interstitials/XML/<language><kind><quest>_<n>.xml")
// through the asset pipeline and hands its steps to the quest manager: type 0 for the dialogue
// before the scene (action id 100001), 1 for the one after it (100002). A file that cannot be
// loaded or read, and a name that would leave the catalogue, deliver an empty dialogue, so a
// scene waiting for it goes on.
class ActionInterstitialsGetTexts : public Action {
public:
    static constexpr const char* kClassName = "ActionInterstitialsGetTexts";

    // Which dialogue: the quest's action, before or after its scene ("kind"), and where it stands.
    struct Args {
        std::string questActionName {};
        std::string kind {};
        std::string questId {};
        std::string actionSortOrder {};
    };
    ActionInterstitialsGetTexts();
    explicit ActionInterstitialsGetTexts(const Args& args);
    ~ActionInterstitialsGetTexts() override;

    void execute() override;
    void serviceCallSuccess(const std::string& resourceId, const std::uint8_t* bytes, std::size_t size);
    void serviceCallFailure(const std::string& resourceId, const std::uint8_t* bytes, std::size_t size);

    // The asset key of a dialogue; none for a name that would leave the catalogue.
    static std::optional<std::string> dialoguePath(
        std::string_view languageFolder, std::string_view kind, std::string_view questActionName);
    // The steps of a file's bytes, in document order; [] for bytes that are not UTF-8 or not XML.
    static Value parseDialogue(std::string_view bytes);

    std::string questId;
    std::string actionSortOrder;

private:
    // Hands the steps over by the action id's type; other ids hand nothing over.
    void deliver(const Value& steps);

    callback_proxy<ActionInterstitialsGetTexts> success_;
    callback_proxy<ActionInterstitialsGetTexts> failure_;
    std::weak_ptr<IResourceStream> m_stream; // to withdraw from while still waiting
    std::string m_key;
};

} // namespace tessaly
