#pragma once

namespace tessaly {

// What the quest manager asks of the game outside the quests: whether the garden is idle (its
// view mode, edit mode and building drawer), whether a queued popup is shown or waits its turn
// (a quest's conclusion waits for it), and the energy popup that waits for the return from a
// scene. The composition root joins the game's; tests record.
class IQuestDisplay {
public:
    static constexpr int kGardenView = 0;
    static constexpr int kNormalMode = 8;

    virtual ~IQuestDisplay() = default;
    virtual int viewMode() const = 0;
    virtual int currentMode() const = 0;
    virtual bool isBuildingDrawerVisible() const = 0;
    virtual bool isQueuedPopupPending() const = 0;
    virtual void showEnergyPopupFromHogToISO() = 0;
};

} // namespace tessaly
