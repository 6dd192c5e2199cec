/*
 * Carries out what placing a building needs outside the garden: effects and popups, the scene
 * unlock check, and the sharing of a finished wonder. The owner supplies up to three callbacks:
 * the world used for addresses, the wonder box's button handler and the source of the garden
 * picture. The handler has to be set before the wonder box is shown, because the box gets whatever
 * relay exists at that moment. Most requests that need the view manager are dropped quietly when
 * there is none.
 */
#include "app/links/GamePlacementHost.h"
#include "quests/TutorialManager.h"

#include "AssetManager/ResourceStreamManager.h"
#include "BITracker/TrackerWrapper.h"
#include "app/links/GardenBars.h"
#include "app/links/GardenWorld.h"
#include "app/links/KIVWallPost.h"
#include "garden/world/CompleteWonderPopUp.h"
#include "garden/world/GardenPopups.h"
#include "hog/scene/HOGManager.h"
#include "isoEngine/World.h"
#include "server/Logger/TraceLog.h"
#include "server/modelInterface/ProgramSettings.h"
#include "services/MicroblogClient.h"
#include "shell/SharedNames.h"
#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"
#include "shell/popups/GenericPopUpDelegate.h"
#include "shell/popups/NotEnoughGoldSilverPopUp.h"
#include "social/SocialPostPreviewPopup.h"
#include "social/network/KIV.h"
#include "ui/Image.h"

namespace tessaly {

namespace {

constexpr const char* kWonderContext = "Wonder";
constexpr int kSocialLoginTab = 4;

// Hands a generic popup's button ids on; the box's ids are the ones the edit mode knows.
class ButtonRelay final : public GenericPopUpDelegate {
public:
    // Takes over the callback; an empty one is allowed, and clicks are then ignored.
    explicit ButtonRelay(std::function<void(int)> buttons)
        : m_buttons(std::move(buttons))
    {
    }
    // Only the button id is passed on; the control and the popup are dropped, so the receiver
    // cannot tell which popup was clicked.
    void onButtonClick(Control*, int buttonId, GenericPopUp&) override
    {
        if (m_buttons)
            m_buttons(buttonId);
    }

private:
    std::function<void(int)> m_buttons;
};

} // namespace

GamePlacementHost::GamePlacementHost(std::function<World*()> world)
    : m_world(std::move(world))
{
}

World* GamePlacementHost::world() const
{
    // An injected callback wins even if it returns null; the shared garden world is the fallback
    // only when no callback was given.
    return m_world ? m_world() : GardenWorld::shared();
}

void GamePlacementHost::setWonderButtons(std::function<void(int)> buttons)
{
    // Each call makes a new relay, and this host shares its ownership. A box opened earlier was
    // given the previous relay, so a new handler does not reach it.
    m_wonderButtons = std::make_shared<ButtonRelay>(std::move(buttons));
}

void GamePlacementHost::showWonderCompletePopUp(const std::string& title, const std::string& image)
{
    // The relay is null if setWonderButtons was never called.
    GardenPopups::showWonderCompletePopUp(title, image, m_wonderButtons);
}

void GamePlacementHost::closeWonderCompletePopUp()
{
    // Closes through the generic popup's static call, with no reference to the wonder box kept
    // here.
    GenericPopUp::closeGenericPopup();
}

// The delay loses its fraction on the way to the queue: 1.9 becomes 1, and 0.5 becomes 0.
void GamePlacementHost::addAwardEffect(float x, float z, double delay, int effect, int icon, const std::string& text)
{
    // A garden cell: the queue projects it through the world.
    if (auto views = ViewManager::sharedInstance())
        views->addToAwardEffectQueueWithTimeDelay(int(delay), Point { x, z }, text, effect, icon, true);
}

void GamePlacementHost::showPopup(const std::string& className, const Value& data)
{
    auto views = ViewManager::sharedInstance();
    if (!views)
        return;
    // The data goes in with the opening call, and the returned panel is kept so that its class can
    // be tested below.
    auto panel = views->showPopup(className, nullptr, data);
    // The wonder popup fills its texts and thumbnail only when told, once it is open.
    if (auto wonder = std::dynamic_pointer_cast<CompleteWonderPopUp>(panel)) {
        wonder->loadImage();
        wonder->updateUI();
    }
}

void GamePlacementHost::showShortage(int type)
{
    if (auto views = ViewManager::sharedInstance())
        views->show<NotEnoughGoldSilverPopUp>({ .type = type });
}

void GamePlacementHost::updateReputationGain()
{
    GardenBars::updateReputationGainWithAddedValue();
}

void GamePlacementHost::newSceneUnlockCheck(int reputation, int pending, bool completeBuilding)
{
    HOGManager::sharedInstance()->newSceneUnlockCheckWith(reputation, pending, completeBuilding);
}

bool GamePlacementHost::secondAnubisHandled() const
{
    // Without an existing tutorial manager the answer is false.
    auto tutorial = TutorialManager::existingInstance();
    return tutorial && tutorial->secondAnubisHandled();
}

// Decided when the program is compiled, so it cannot change while the game runs.
bool GamePlacementHost::isDeveloperBuild() const
{
#ifdef TESSALY_DEVELOPER_BUILD
    return true;
#else
    return false;
#endif
}

void GamePlacementHost::showPostPreview(const WonderPost& post, const std::string& linkTitle)
{
    SocialPostPreviewPopup::Post preview;
    preview.body = post.body;
    // The preview's title is the argument; post.linkTitle is used only when posting to the board.
    preview.linkTitle = linkTitle;
    preview.linkURL = post.link;
    preview.imageURL = post.image;
    preview.linkBody = post.linkBody;
    if (auto views = ViewManager::sharedInstance())
        SocialPostPreviewPopup::showPostPreviewWithBody(*views, preview);
}

std::string GamePlacementHost::languageFolder() const
{
    return ProgramSettings::languageFolder();
}

std::string GamePlacementHost::decideWhichUrl(const std::string& key) const
{
    World* w = world();
    ResourceStreamManager* streams = w ? w->getResourceManager() : nullptr;
    // An empty string tells the caller that no world or stream manager was there to decide.
    return streams ? streams->decideWhichUrl(key) : std::string();
}

bool GamePlacementHost::microblogPost(const std::string& text, const std::string& imageUrl)
{
    return MicroblogClient::sharedInstance()->postStatus(text, imageUrl);
}

bool GamePlacementHost::isSocialLoggedIn() const
{
    return KIVWallPost().isLoggedInToFirstProvider();
}

std::shared_ptr<const Image> GamePlacementHost::gardenPicture() const
{
    // The source is asked anew for each upload, and a null from it means the same as having no
    // source.
    return m_gardenPicture ? m_gardenPicture() : nullptr;
}

void GamePlacementHost::uploadGardenPicture()
{
    // Fetched once and held by a shared pointer, so the picture that was checked is the one handed
    // to the upload.
    auto picture = gardenPicture();
    if (!picture) {
        TRACE_LINE(kTraceInfo, "garden picture not uploaded: there is no picture of the garden");
        return;
    }
    KIV::sharedInstance().uploadImage(picture, ISocialWallPost::kFirstProvider, std::nullopt);
}

void GamePlacementHost::postToFirstBoard(const WonderPost& post)
{
    // Filled by position; the last entry, the board, stays an empty Value because the post names
    // none. post.body is not sent.
    KIVWallPost().postToFirstBoard({ post.linkBody, post.link, post.linkTitle, post.image, Value() });
}

void GamePlacementHost::logViralMessage()
{
    TrackerWrapper::sharedInstance().trackGameActionWithContext(
        kWonderContext, names::kViralMessage, true, std::nullopt, true);
}

void GamePlacementHost::showSocialLogin()
{
    // The popup gets its settings as a dictionary: the index of the tab to open and the closePopup
    // flag.
    if (auto views = ViewManager::sharedInstance())
        views->showSocialPopup(Value::dictionary({ { "index", kSocialLoginTab }, { "closePopup", true } }));
}

} // namespace tessaly
