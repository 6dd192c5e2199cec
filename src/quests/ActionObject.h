#pragma once

#include "foundation/Value.h"
#include "quests/InterestialsTextLoaded.h"
#include "server/actionInterface/ActionManagerDelegate.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tessaly {

class ActionVO;
class ServerSession;

// One objective of a quest as the client shows it: the server's counts, its localised text, and
// the dialogues before and after its scene (flags from the quest texts, steps from the files).
class ActionObject : public ActionManagerDelegate, public std::enable_shared_from_this<ActionObject> {
public:
    static constexpr int kIntroLoadActionId = 100001;
    static constexpr int kOutroLoadActionId = 100002;
    static constexpr const char* kIntroKind = "interstitial_";
    static constexpr const char* kOutroKind = "post_interstitial_";

    // Built from a record with the quest's name; starts the loads of its flagged dialogues.
    // Its dialogues load through the server session given (the innermost open one without).
    static std::shared_ptr<ActionObject> initWithActionVO(
        const ActionVO& record, const std::string& questName, std::weak_ptr<ServerSession> server = {});

    // Fills the text and dialogue flags for the quest name and sort order, and starts the loads.
    void loadText(const std::string& questName, int sortOrder);
    // The loads report here; only traced (the steps go to the quest manager).
    void executionCompletedWithActionId(int actionId, const Value& object) override;

    std::string quid;
    std::string questId;
    std::string questName;
    std::string actionType;
    std::string actionValue;
    std::string objectType;
    std::string objectId;
    std::int32_t completedCount = 0;
    std::string actionSortOrder;
    std::string questActionName; // "<quest name>_<sort order>": the dialogue files' base name
    std::string description;
    bool showIntroIntersticial = false;
    bool showOutroIntersticial = false;
    bool isIntroInterstitialShown = false;
    Value introInterstitialsArray = Value::array();
    Value outroInterstitialsArray = Value::array();
    // Not owned: whoever waits for the steps before the scene.
    std::weak_ptr<InterestialsTextLoaded> interestialsDelegate;
    bool isIntroInterestialsLoaded = false;

private:
    void startDialogueLoad(int actionId, const char* kind);

    std::weak_ptr<ServerSession> m_server;
};

} // namespace tessaly
