/*
 * Builds the leaderboard tab once its layout is in: the constructor registers the two container
 * outlets, and viewDidLoad sizes the view, creates both boards on the same view manager and puts
 * each board's view into its container. The manager is held weakly, so the first-visit message can
 * show only while that manager is alive. Loading ends with a look at the stored defaults, which
 * decides whether the message appears.
 */
#include "social/LeaderBoardViewController.h"

#include "foundation/UserDefaults.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"
#include "social/FriendLeaderBoardViewController.h"
#include "social/GlobalLeaderBoardViewController.h"
#include "ui/View.h"

namespace tessaly {

LeaderBoardViewController::LeaderBoardViewController(std::weak_ptr<ViewManager> views)
    : ViewController(kLayoutName)
    , m_views(std::move(views))
{
    outlet("friendLeaderBoardView", friendLeaderBoardView);
    outlet("globalLeaderBoardView", globalLeaderBoardView);
}

LeaderBoardViewController::~LeaderBoardViewController() = default;

void LeaderBoardViewController::viewDidLoad()
{
    if (!loadStatus() || !friendLeaderBoardView || !globalLeaderBoardView)
        return; // the layout's error is on the console
    // The layout's width on every device: off the iPad the social popup stands it in its middle.
    view()->setFrame({ 0, kTop, view()->frame().size.width, kHeight });
    ViewManager::setCustomFontAndShadow(*view());
    friendLeaderBoard = std::make_shared<FriendLeaderBoardViewController>(m_views);
    globalLeaderBoard = std::make_shared<GlobalLeaderBoardViewController>(m_views);
    friendLeaderBoardView->addSubview(friendLeaderBoard->view());
    globalLeaderBoardView->addSubview(globalLeaderBoard->view());
    showFirstVisitMessage();
}

void LeaderBoardViewController::showFirstVisitMessage()
{
    auto defaults = UserDefaults::standardUserDefaults();
    auto views = m_views.lock();
    // The presence of the key is what counts, not its value, so even a stored false would keep the
    // message from showing.
    if (views && !defaults->objectForKey(kFirstLoginDefault)) {
        views->showPopup(GenericPopUp::kClassName, views->popupLayer().get(),
            Value::dictionary({ { "style", 0 }, { "title", BasePanel::panelText(1, kTexts) },
                { "message", BasePanel::panelText(2, kTexts) }, { "button1Text", BasePanel::panelText(3, kTexts) } }));
    }
    defaults->setBool(true, kFirstLoginDefault);
    defaults->synchronize();
}

} // namespace tessaly
