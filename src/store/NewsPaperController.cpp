/*
 * Runs a newspaper popup: news pictures, two strips with their own controllers, and buttons whose
 * effects come from a text file. init builds the page, subscribes to the close notification and,
 * as its last step, takes the place of any newspaper the manager holds. A tap on a news entry
 * looks up its action text, runs it and closes the page. The ways of closing meet in close(),
 * where m_closed lets the work happen once and retire() cuts the observer, the timer and the
 * manager's link.
 */
#include "store/NewsPaperController.h"

#include "audio/SoundNames.h"
#include "foundation/RunLoop.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/modelInterface/Utils.h"
#include "server/texts/UITextManager.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/MissionVO.h"
#include "server/vo/StoryVO.h"
#include "shell/SharedNames.h"
#include "shell/ViewManager.h"
#include "store/DailyBonusController.h"
#include "store/FeatureItemsController.h"
#include "store/INewsPaperHost.h"
#include "store/NewsPaperManager.h"
#include "store/OfferSupport.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <string>

namespace tessaly {

namespace {

// The "%d" is a marker filled by newsKey with the entry's number, not a printf format.
constexpr const char* kNewsActionKey = "Newspaper.featured_news.news_%d.action";
constexpr const char* kNewsImageKey = "Newspaper.featured_news.news_1.image_url";
constexpr const char* kActionSeparator = "###";
constexpr double kCurlSeconds = 1.0;
constexpr double kNewsBorder = 2.0;

// A missing text gives back the path itself. For an action this is harmless: the path has no
// separator and matches no known type, so the newspaper just closes.
std::string newsText(const std::string& path)
{
    return UITextManager::getNewspaperTextByKey(path).value_or(path);
}

// For entry 2 the action pattern gives "Newspaper.featured_news.news_2.action".
std::string newsKey(const char* pattern, int entry)
{
    std::string key = pattern;
    OfferSupport::replaceAll(key, "%d", std::to_string(entry));
    return key;
}

// A picture name from the text file becomes part of a content address: a plain name only.
bool plainNewsName(const std::string& name)
{
    // "fair" passes, while an empty name, "../fair" and "a/fair" do not: each of these would
    // change the folder or leave no file name.
    if (name.empty() || name.find("..") != std::string::npos)
        return false;
    return name.find_first_of("/\\") == std::string::npos;
}

// Opens an animation block and leaves it open; the caller must end it with
// View::commitAnimations().
void curlOver(View* view, ViewAnimationTransition transition)
{
    View::beginAnimations(NewsPaperController::kClassName);
    View::setAnimationDuration(kCurlSeconds);
    View::setAnimationTransition(transition, view, false);
}

} // namespace

// Ties the layout's names to fields and handlers. The handlers hold a plain this, so they are
// meant to live no longer than the controller.
NewsPaperController::NewsPaperController()
    : BasePanel(kLayoutName)
{
    setPanelName(kPanelTexts);
    outlet("backgroundImage", backgroundImage);
    outlet("headerImage", headerImage);
    outlet("todaysDate", todaysDate);
    outlet("rightSideText", rightSideText);
    outlet("featuredItemTitle", featuredItemTitle);
    outlet("dailyBonusTitle", dailyBonusTitle);
    outlet("featuredItemsView", featuredItemsView);
    outlet("dailyBonusView", dailyBonusView);
    outlet("adMobView", adMobView);
    outlet("adMobImageView", adMobImageView);
    outlet("gameAdsView", gameAdsView);
    outlet("gameAdsButton", gameAdsButton);
    outlet("ingameAdButton", ingameAdButton);
    outlet("featuredAdView", featuredAdView);
    outlet("ad1View", ad1View);
    outlet("ad2View", ad2View);
    outlet("ad3View", ad3View);
    outlet("doneButton", doneButton);
    action("buttonDoneTapped", [this](Control&) { buttonDoneTapped(); });
    action("gameAdsButtonTapped", [this](Control&) { gameAdsButtonTapped(); });
    action("buttonAd1Tapped", [this](Control&) { buttonAd1Tapped(); });
    action("buttonAd2Tapped", [this](Control&) { buttonAd2Tapped(); });
    action("buttonAd3Tapped", [this](Control&) { buttonAd3Tapped(); });
}

// Covers a newspaper dropped without close(). It hands over a plain pointer, since
// shared_from_this() no longer works during destruction.
NewsPaperController::~NewsPaperController()
{
    // The manager that holds this newspaper, if it is still there (the game may be over).
    if (auto manager = m_manager.lock())
        manager->clearNewsPaper(this);
    if (m_loaderTimer)
        m_loaderTimer->invalidate();
}

bool NewsPaperController::init()
{
    TRACE_SCOPE(kTraceInfo, "");
    BasePanel::init();
    if (!loadLayout(kLayoutName))
        return false;
    centreViewOnScreen();
    // Fetched before the choice of advertisements below, which depends on its rules, and again for
    // the loader at the end.
    gameModel = server().model<GameModel>();
    const bool pad = OfferSupport::pad();
    // Both advertisement views start hidden; initInGameAds1 shows adMobView again when it is
    // wanted.
    if (featuredAdView)
        featuredAdView->setHidden(true);
    if (adMobView)
        adMobView->setHidden(true);

    // A missing model or missing rules count as advertisements being off, which leads to the
    // newspaper's own pictures.
    const bool adsOn = gameModel && gameModel->gameRules && gameModel->gameRules->isAdMobEnabled;
    if (adsOn) {
        initBurstly();
        initInGameAds();
        if (ingameAdButton) {
            ingameAdButton->setEnabled(false);
            ingameAdButton->setHidden(true);
        }
    } else {
        initInGameAds();
        // This branch adds the news picture and lets its button be tapped; in the other branch the
        // button is both disabled and hidden.
        initInGameAds1();
        if (ingameAdButton) {
            ingameAdButton->setEnabled(true);
            ingameAdButton->setHidden(false);
        }
    }

    auto self = std::static_pointer_cast<NewsPaperController>(shared_from_this());
    // Both strips get the same context, so they share one owner, host, device choice and view
    // manager.
    const NewsPaperStripContext context { self, INewsPaperHost::installed(), pad, viewManager() };
    featureItemsController = std::make_shared<FeatureItemsController>(context);
    addStrip(featuredItemsView, featureItemsController->view());
    dailyBonusController = std::make_shared<DailyBonusController>(context);
    addStrip(dailyBonusView, dailyBonusController->view());

    ViewManager::setCustomFontAndShadow(*view());
    OfferSupport::setText(todaysDate, Utils::getLocalDateText(RunLoop::main().now()));
    // A weak owner: a closed or replaced newspaper never hears a later post.
    m_closeObserver = NotificationCenter::defaultCenter().observe(
        NewsPaperManager::kCloseNewspaper, nullptr, [weak = std::weak_ptr(self)](const Notification&) {
            if (auto popup = weak.lock())
                popup->closeNewsPaper();
        });
    OfferSupport::setText(dailyBonusTitle, OfferSupport::uiText("daily_bonus_title", kUiTexts));
    // The title belongs to the pad's page; on a phone it is filled but hidden.
    if (dailyBonusTitle)
        dailyBonusTitle->setHidden(!pad);
    if (backgroundImage)
        backgroundImage->setImage(Image::namedUncached(kBackgroundPicture));
    if (headerImage)
        headerImage->setImage(Image::namedUncached(kHeaderPicture));
    // The loader covers the page unless the model says firstNewspaperLoad; without a model it is
    // shown as well.
    if (!gameModel || !gameModel->firstNewspaperLoad) {
        if (auto views = viewManager())
            views->addOverlayViewWithRect(view()->bounds(), *view(), kLoaderTag);
        // Takes the loader away after a fixed time, whatever has loaded by then. The weak pointer
        // keeps the timer from holding a closed newspaper alive.
        m_loaderTimer = RunLoop::main().performAfterDelay(kLoaderSeconds, [weak = std::weak_ptr(self)] {
            if (auto popup = weak.lock())
                popup->removeLoaderView();
        });
    }
    OfferSupport::setText(rightSideText, panelText(1, kPanelTexts));
    OfferSupport::setText(featuredItemTitle, panelText(2, kPanelTexts));

    // A newspaper this one replaces hears nothing more.
    auto manager = NewsPaperManager::sharedInstance();
    if (auto replaced = manager->newsPaper(); replaced && replaced != self)
        replaced->retire();
    // Registered last, so a newspaper whose layout failed to load has returned long before and
    // leaves the current one in place. The old one is retired first, so its clearNewsPaper call
    // comes before this registration.
    manager->setNewsPaper(self);
    m_manager = manager;
    return true;
}

// Stretches the strip over its container. A layout without the container, or a controller without
// a view, simply shows no strip.
void NewsPaperController::addStrip(const std::shared_ptr<View>& container, const std::shared_ptr<View>& strip)
{
    if (!container || !strip)
        return;
    strip->setFrame(container->bounds());
    container->addSubview(strip);
}

// Cuts the newspaper's ties without removing its view; init() uses it on a replaced newspaper and
// close() on its own. Once m_closed is set, close() and the tap handlers that test it do nothing.
void NewsPaperController::retire()
{
    m_closed = true;
    m_closeObserver.reset();
    if (m_loaderTimer)
        m_loaderTimer->invalidate();
    if (auto manager = m_manager.lock())
        manager->clearNewsPaper(this);
}

void NewsPaperController::close()
{
    if (m_closed)
        return;
    // Before the base class closes, so a close notification or the loader's timer can no longer
    // reach a page that is being taken down.
    retire();
    BasePanel::close();
}

// The close with sound and, on a pad, a page curl. Call close() directly for a silent one.
void NewsPaperController::closeNewsPaper()
{
    TRACE_SCOPE(kTraceInfo, "");
    if (m_closed)
        return;
    // The curl is played on the parent, as the newspaper's own view is the thing that goes.
    // Without a parent there is no curl.
    View* parent = isViewLoaded() ? view()->superview() : nullptr;
    const bool curl = OfferSupport::pad() && parent;
    if (curl) {
        curlOver(parent, ViewAnimationTransition::CurlUp);
        View::commitAnimations();
    }
    playSound(sounds::kClosePopup);
    close();
}

void NewsPaperController::buttonDoneTapped()
{
    TRACE_SCOPE(kTraceInfo, "");
    // A second tap, or a tap after the newspaper was replaced, must not start the host's next step
    // again.
    if (m_closed)
        return;
    closeNewsPaper();
    // On the next turn of the run loop, once the newspaper is gone.
    RunLoop::main().performAfterDelay(0, [] {
        if (auto host = INewsPaperHost::installed())
            host->launchFirstTimeSocial();
    });
}

void NewsPaperController::gameAdsButtonTapped()
{
    closeNewsPaper();
}

// The action runs first and the newspaper closes after it, whether or not the action found
// anything to open.
void NewsPaperController::onFeaturedImageClick(int entry)
{
    TRACE_SCOPE(kTraceInfo, "entry={}", entry);
    if (m_closed)
        return;
    runNewsAction(newsText(newsKey(kNewsActionKey, entry)));
    closeNewsPaper();
}

// Splits a text of the form type, "###", parameter. "story###Harbour" has its separator at 5, so
// the type is "story" and the parameter starts at 5 + 3 = 8, "Harbour". "gold" has no separator:
// the whole text is the type and the parameter is empty.
void NewsPaperController::runNewsAction(const std::string& action)
{
    const auto separator = action.find(kActionSeparator);
    const std::string type = action.substr(0, separator);
    const std::string parameter = separator == std::string::npos
        ? std::string()
        : action.substr(separator + std::string(kActionSeparator).size());
    auto views = viewManager();
    // A story goes through the host and needs no view manager. Every other type stops here without
    // one, which is what allows views to be dereferenced below.
    if (!views && type != "story") {
        TRACE_LINE(kTraceWarn, "news action \"{}\" has no view manager to open through", action);
        return;
    }
    if (type == "gold") {
        views->showPopup(names::kMonetizationView, views->popupLayer().get(), Value::dictionary({ { "type", 1 } }));
    } else if (type == "invite_friend") {
        views->showSocialPopup(Value());
    } else if (type == "purchase_mission" || type == "story") {
        auto missions = server().model<HOGModel>();
        // Both types look something up by name among the missions, so an empty name or a missing
        // model ends the action before the search.
        if (parameter.empty() || !missions) {
            TRACE_LINE(kTraceWarn, "news action \"{}\" names nothing: the newspaper only closes", action);
            return;
        }
        if (type == "purchase_mission")
            openPremiumScene(*missions, parameter, *views);
        else
            openChapter(*missions, parameter);
    } else {
        // "send_gift" and any other type only close the newspaper.
        TRACE_LINE(kTraceInfo, "news action \"{}\" does nothing", action);
    }
}

// Looks for a mission by its exact name, chapter by chapter, and stops after the first chapter
// that has it. Chapters whose missions are not an array, and items that are no mission record, are
// passed over.
void NewsPaperController::openPremiumScene(const HOGModel& missions, const std::string& name, ViewManager& views)
{
    for (const auto& story : missions._stories()) {
        if (!story || !story->missions.isArray())
            continue;
        bool found = false;
        for (const Value& item : story->missions.items()) {
            auto mission = item.recordAs<MissionVO>();
            if (!mission || mission->name != name)
                continue;
            // The popup gets the original item, not the record decoded from it for the comparison.
            views.showPopup(
                names::kLockPremiumScenePopUp, views.popupLayer().get(), Value::dictionary({ { "mission", item } }));
            found = true;
        }
        if (found)
            return;
    }
    TRACE_LINE(kTraceWarn, "no scene \"{}\" among the chapters", name);
}

// Finds the chapter by its name but hands the host its stid as text. An unknown name, or no host,
// opens nothing.
void NewsPaperController::openChapter(const HOGModel& missions, const std::string& name)
{
    auto host = INewsPaperHost::installed();
    for (const auto& story : missions._stories()) {
        if (story && story->name == name && host)
            host->startSelectPanel(std::to_string(story->stid));
    }
}

// Loops until no view carries the tag, so loaders added more than once all go. Calling it with
// none left does nothing.
void NewsPaperController::removeLoaderView()
{
    if (!isViewLoaded())
        return;
    while (View* loader = view()->viewWithTag(kLoaderTag))
        loader->removeFromSuperview();
}

// Only the folder "zh_cn/", with its slash, gets the first picture; every other language gets the
// second.
const char* NewsPaperController::promotionPicture()
{
    return ProgramSettings::languageFolder() == "zh_cn/" ? kPromotionPicture : kPromotionPictureTw;
}

// Prepares the pictures that init() will ask for, under the same names. The promotion picture is
// left out on a phone, where initInGameAds does not show it.
void NewsPaperController::preparePictures()
{
    Image::prepareUncached(kBackgroundPicture);
    Image::prepareUncached(kHeaderPicture);
    if (OfferSupport::pad())
        Image::prepareUncached(promotionPicture());
}

// The border is drawn on every device, the promotion picture only on a pad; a phone keeps what the
// layout holds.
void NewsPaperController::initInGameAds()
{
    if (gameAdsView) {
        gameAdsView->setBorderWidth(kNewsBorder);
        gameAdsView->setBorderColor(Color::black());
    }
    if (!OfferSupport::pad())
        return;
    if (gameAdsView) {
        gameAdsView->setImage(Image::namedUncached(promotionPicture()));
    }
}

// Brings back the view that init() hid and streams the first news entry's picture into it. A
// refused name leaves the bordered frame with the layout's picture.
void NewsPaperController::initInGameAds1()
{
    if (adMobView)
        adMobView->setHidden(false);
    if (!adMobImageView)
        return;
    adMobImageView->setBorderWidth(kNewsBorder);
    adMobImageView->setBorderColor(Color::black());
    const std::string name = newsText(kNewsImageKey);
    if (!plainNewsName(name)) {
        TRACE_LINE(kTraceWarn, "news picture \"{}\" is no plain name", name);
        return;
    }
    // The text file gives the name without an ending: "fair" becomes "img/newspaper/fair.png" on a
    // pad and "img/newspaper/fair_iphone.png" on a phone.
    OfferSupport::stream(
        viewManager(), "img/newspaper/" + name + (OfferSupport::pad() ? ".png" : "_iphone.png"), adMobImageView);
}

} // namespace tessaly
