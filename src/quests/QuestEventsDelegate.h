#pragma once

namespace tessaly {

class Control;
class QuestUIViewController;

// Told when a quest icon or its tap-me banner is tapped.
class QuestEventsDelegate {
public:
    virtual ~QuestEventsDelegate() = default;
    // `sender` is the icon button or the banner that was tapped.
    virtual void handleQuestViewEvents(Control& sender, QuestUIViewController& icon) = 0;
};

} // namespace tessaly
