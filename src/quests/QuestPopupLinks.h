#pragma once

#include <memory>

namespace tessaly {

class IMainViewController;
class IQuestPopupHost;
class QuestManager;
class QuestUIManager;

// What the quest popups reach of their game session, given to each as the view manager makes it:
// the quests and their icons, the way to the social networks and the blitz scene, and the main view
// controller (whether the tutorial runs). Held weakly: a popup still open as its session ends finds
// none of them.
struct QuestPopupLinks {
    std::weak_ptr<QuestManager> quests {};
    std::weak_ptr<QuestUIManager> hud {};
    std::weak_ptr<IQuestPopupHost> host {};
    std::weak_ptr<IMainViewController> main {};
};

} // namespace tessaly
