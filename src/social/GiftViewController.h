#pragma once

#include "audio/SoundNames.h"
#include "foundation/NotificationCenter.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "shell/SharedNames.h"
#include "ui/ViewController.h"

#include <memory>

namespace tessaly {

class AllNeighborsView;
class AvailableGiftsView;
class Button;
class View;
class ViewManager;

// The gifts tab of the social popup: the gift grid, the neighbour picker in its gift mode and the
// send button. One gift goes to every chosen neighbour; the server names who received it, and
// they are stamped for the day and shown as used.
class GiftViewController : public ViewController, public ActionManagerDelegate {
public:
    static constexpr const char* kLayoutName = "GiftView";
    static constexpr int kSendActionId = 10005;
    static constexpr double kTop = 90;
    static constexpr double kHeight = 570;

    // The tab's sounds, busy overlay and sent notice go through the view manager of its popup.
    explicit GiftViewController(std::weak_ptr<ViewManager> views);
    ~GiftViewController() override;
    void loadView() override;

    void giftTileSelectionChanged();
    void neighborTileSelectionChanged();
    void sendGiftButtonTouched();
    void executionCompletedWithActionId(int actionId, const Value& object) override;
    bool executionFailedWithActionId(int actionId, const Value& object) override;

    std::shared_ptr<AllNeighborsView> allNeighborsView;
    std::shared_ptr<AvailableGiftsView> availableGiftsView;
    std::shared_ptr<View> allNeighBorsViewHolder, allGiftsHolder;
    std::shared_ptr<Button> sendGiftButton;

private:
    void removeBusyOverlay();

    std::weak_ptr<ActionManagerDelegate> delegateSelf();

    ObserverToken m_giftObserver, m_neighborObserver;
    bool m_sendAnswered = false;
    std::weak_ptr<ViewManager> m_views;
};

} // namespace tessaly
