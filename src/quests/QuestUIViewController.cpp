/*
 * Builds and animates the views of one quest icon, streams its picture and passes taps to a
 * delegate. initViewPosition comes first, because it makes the buttons that the later steps use
 * without checking. A picture's answer comes back through a request object, which the icon
 * compares with its current request before it changes the button. A banner run is a chain of timed
 * moves in which bounce and bounceBack start each other from their completion blocks. The run
 * number and the banner's out flag are what let a new run replace an old one midway. The blocks
 * hold weak pointers, so a pending animation does not keep the icon alive.
 */
#include "quests/QuestUIViewController.h"

#include "AssetManager/RLMCallbackInfo.h"
#include "quests/QuestEventsDelegate.h"
#include "quests/QuestObject.h"
#include "server/Logger/TraceLog.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/modelInterface/Utils.h"
#include "server/texts/UITextManager.h"
#include "shell/ViewManager.h"
#include "shell/effects/UILabelStroke.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"

namespace tessaly {

namespace {

// A picture that failed to load measures 0 by 0, so the layout sums still work.
Size pictureSize(const std::shared_ptr<Image>& image)
{
    return image ? image->size() : Size { 0, 0 };
}

// A missing text shows its own key instead of a blank banner: key "2" without an entry gives
// "QuestUIViewController.a2".
std::string bannerTextForKey(const char* key)
{
    return UITextManager::getPanelTextByKey(key, QuestUIViewController::kPanelName)
        .value_or(std::string(QuestUIViewController::kPanelName) + ".a" + key);
}

} // namespace

// Each load gets its own object, so the object's address tells one request from another. The owner
// is weak: a loader that holds on to a request does not hold the icon.
class QuestUIViewController::ImageRequest : public ResourceLoadImageDelegate {
public:
    explicit ImageRequest(std::weak_ptr<QuestUIViewController> owner)
        : m_owner(std::move(owner))
    {
    }
    void getImage(std::shared_ptr<Image> image) override
    {
        // An answer after the icon went finds nobody.
        if (auto owner = m_owner.lock())
            owner->imageArrived(*this, std::move(image));
    }
    // Also false once the owner is being destroyed, because the weak pointer no longer locks by
    // then.
    bool isFor(const QuestUIViewController* icon) const { return m_owner.lock().get() == icon; }

private:
    std::weak_ptr<QuestUIViewController> m_owner;
};

QuestUIViewController::QuestUIViewController(std::weak_ptr<ViewManager> views, PictureStream stream)
    : m_views(std::move(views))
    , m_stream(std::move(stream))
{
}

// Null when the view manager is gone, so callers test it. The pointer is raw and not owned: use it
// at once and don't store it.
View* QuestUIViewController::gardenLayer() const
{
    auto views = m_views.lock();
    return views ? views->isoLayer().get() : nullptr;
}

QuestUIViewController::~QuestUIViewController()
{
    removeViews();
    // The kept request is cut off directly. saveIconImageCallback would leave it attached here,
    // because isFor no longer recognises an icon under destruction.
    if (iconImageCallback)
        iconImageCallback->delegate.reset();
}

// The icon must already be owned by a shared_ptr; otherwise the weak pointer taken for the tap
// handlers is empty and taps do nothing. The banner is built here but joins the layer only when a
// run starts.
void QuestUIViewController::initViewPosition(Point anchor)
{
    m_anchor = anchor;
    isShowTapMe = true;
    const bool pad = ProgramSettings::isPadDevice();

    auto placeholder = Image::namedUncached(kPlaceholderImage);
    const Size icon = pictureSize(placeholder);
    iconButton = Button::withType(ButtonType::Custom);
    // The placeholder's size fixes the button's frame; the streamed picture that arrives later
    // does not change it.
    iconButton->setFrame({ anchor.x + 30, anchor.y + 30, 0.8 * icon.width, 0.8 * icon.height });
    iconButton->setImage(placeholder);
    iconButton->setAccessibilityIdentifier("questIcon-");
    m_iconPicture = placeholder ? kPlaceholderImage : "";
    std::weak_ptr<QuestUIViewController> weak = weak_from_this();
    iconButton->addTarget(
        [weak](Control& sender) {
            if (auto self = weak.lock())
                self->iconButtonPressed(sender);
        },
        ControlEventTouchUpInside);

    auto background = Image::namedUncached(kBannerImage);
    tapMeButton = Button::withType(ButtonType::Custom);
    // The banner starts 5 points inside the icon's right edge. With an anchor at x 0 and a
    // placeholder 100 wide, the icon spans 30 to 110 and the banner begins at 105.
    const double bannerX = anchor.x + 25 + 0.8 * icon.width;
    if (pad) {
        const Size banner = pictureSize(background);
        tapMeButton->setFrame({ bannerX, anchor.y + 43, banner.width, banner.height });
    } else {
        tapMeButton->setFrame({ bannerX, anchor.y + 39, 199, 83 });
    }
    tapMeButton->setBackgroundImage(background);
    // The button's own title stays empty because the stroked label added below carries the text.
    tapMeButton->setTitle("");
    tapMeButton->setTitleEdgeInsets({ 5, 3, 0, 0 });
    tapMeButton->titleLabel().setShadowColor(Color::black());
    tapMeButton->titleLabel().setShadowOffset({ 1, 2 });
    tapMeButton->addTarget(
        [weak](Control& sender) {
            if (auto self = weak.lock())
                self->tapMeButtonPressed(sender);
        },
        ControlEventTouchUpInside);

    tapMeText = std::make_shared<UILabelStroke>(pad ? Rect { 33, 22, 105, 30 } : Rect { 38, 26, 130, 35 });
    tapMeText->setFont(Font { ViewManager::kGameFont, pad ? 16.0 : 22.0 });
    tapMeText->setTextColor(Color::whiteColor());
    tapMeText->setBackgroundColor(Color::clear());
    tapMeText->setTextAlignment(TextAlignment::Center);
    tapMeText->setAdjustsFontSizeToFitWidth(true);
    tapMeText->setUserInteractionEnabled(false);
    tapMeButton->addSubview(tapMeText);
    setBannerText(bannerTextForKey("1"));

    if (View* layer = gardenLayer())
        layer->addSubview(iconButton);
}

void QuestUIViewController::updateQuestIcon(const std::string& iconName)
{
    // The identifiers take the quest's id, so the quest has to be set before this call for them to
    // be filled in.
    if (questObject) {
        iconButton->setAccessibilityIdentifier("questIcon-" + questObject->questId);
        tapMeButton->setAccessibilityIdentifier("tapMe-" + questObject->questId);
    }
    std::shared_ptr<RLMCallbackInfo> callback;
    if (!iconName.empty()) {
        m_requestedPicture = iconName;
        // Stored before the stream is called, for two reasons: the stream gets only a weak
        // pointer, so this member keeps the request alive, and an answer given during the call
        // already matches the current request.
        m_imageRequest = std::make_shared<ImageRequest>(weak_from_this());
        if (m_stream)
            callback = m_stream(kIconFolder + iconName, m_imageRequest);
        else
            TRACE_LINE(kTraceInfo, "no picture stream: quest icon {} keeps its placeholder", iconName);
    }
    // Runs with a null callback too, so an empty name or a missing stream still detaches the
    // previous request.
    saveIconImageCallback(std::move(callback));
    setTapMeState();
}

void QuestUIViewController::imageArrived(const ImageRequest& request, std::shared_ptr<Image> image)
{
    // Compares addresses. If picture "a" is requested and then "b", a late answer for "a" comes
    // from a different object and cannot overwrite "b".
    if (&request != m_imageRequest.get()) {
        TRACE_LINE(kTraceWarn, "quest icon {}: a picture for an earlier request arrived and is dropped",
            questObject ? questObject->questId : std::string());
        return;
    }
    getImage(std::move(image));
}

void QuestUIViewController::getImage(std::shared_ptr<Image> image)
{
    // A null image leaves the present picture and its name as they are, yet the request below
    // still counts as finished.
    if (image && iconButton) {
        iconButton->setImage(image);
        m_iconPicture = m_requestedPicture;
    }
    if (iconImageCallback)
        iconImageCallback->delegate.reset();
    iconImageCallback.reset();
    m_imageRequest.reset();
}

void QuestUIViewController::saveIconImageCallback(std::shared_ptr<RLMCallbackInfo> callback)
{
    // An expired delegate or one of this icon's own requests is detached. A live delegate of
    // another kind, or one serving another icon, stays attached and is only logged.
    if (iconImageCallback) {
        auto held = iconImageCallback->delegate.lock();
        auto* request = dynamic_cast<ImageRequest*>(held.get());
        if (held && (!request || !request->isFor(this)))
            TRACE_LINE(kTraceErr, "Different delegate? quest icon {} leaves a request it did not start alone",
                questObject ? questObject->questId : std::string());
        else
            iconImageCallback->delegate.reset();
    }
    iconImageCallback = std::move(callback);
}

void QuestUIViewController::addCheckMark()
{
    auto check = Image::namedUncached(kCheckImage);
    const Size size = pictureSize(check);
    // The old mark goes first, so repeated calls leave one mark on the layer.
    if (checkImageView)
        checkImageView->removeFromSuperview();
    checkImageView = std::make_shared<ImageView>(check);
    checkImageView->setFrame({ m_anchor.x + 45, m_anchor.y + 60, size.width, size.height });
    checkImageView->setUserInteractionEnabled(false);
    if (questObject)
        checkImageView->setAccessibilityIdentifier("questCheck-" + questObject->questId);
    if (View* layer = gardenLayer())
        layer->addSubview(checkImageView);
}

// Puts the icon 200 points left of its place, and startIconAnimation brings it back. The two
// belong together, once each: without this step the animation would leave the icon 200 points too
// far right.
void QuestUIViewController::initializeForAnimation()
{
    Point centre = iconButton->center();
    centre.x -= kEntryOffset;
    iconButton->setCenter(centre);
    setTapMeState();
}

void QuestUIViewController::startIconAnimation()
{
    // The animations live on the button's own layer: a block holding the button strongly would
    // keep it alive for good if the animation never ends.
    std::weak_ptr<Button> weakButton = iconButton;
    // The two moves add up to kEntryOffset. An icon at home on x 80 starts at -120, runs 250 right
    // to 130, then settles 50 back at 80.
    View::animate(
        0.2,
        [weakButton] {
            if (auto button = weakButton.lock())
                button->setCenter({ button->center().x + kEntryOffset + kEntryOvershoot, button->center().y });
        },
        [weakButton](bool) {
            View::animate(0.2, [weakButton] {
                if (auto button = weakButton.lock())
                    button->setCenter({ button->center().x - kEntryOvershoot, button->center().y });
            });
        });
}

void QuestUIViewController::startTapMeBanner()
{
    // A run still under way gives way to this one, its banner back in place first.
    ++m_bannerRun;
    // Moves are relative, so a banner caught out must step back first. With its place at x 200 and
    // the banner at 250, the new run's first bounce would otherwise take it to 300.
    if (m_bannerOut) {
        m_bannerOut = false;
        tapMeButton->setCenter({ tapMeButton->center().x - kBounceDistance, tapMeButton->center().y });
    }
    bounceCount = 0;
    if (View* layer = gardenLayer())
        layer->addSubview(tapMeButton);
    std::weak_ptr<Button> weakBanner = tapMeButton;
    View::animate(0.5, [weakBanner] {
        if (auto banner = weakBanner.lock())
            banner->setAlpha(1);
    });
    setTapMeState();
    bounce();
}

// One bounce takes 1.6 seconds: a 0.2 wait and 0.2 out, then a 1.0 wait and 0.2 back. Five of them
// make the run's eight seconds.
void QuestUIViewController::bounce()
{
    std::weak_ptr<QuestUIViewController> weak = weak_from_this();
    std::weak_ptr<Button> weakBanner = tapMeButton;
    const int run = m_bannerRun;
    m_bannerOut = true;
    View::animate(
        0.2, 0.2, AnimationOptionNone,
        [weakBanner] {
            if (auto banner = weakBanner.lock())
                banner->setCenter({ banner->center().x + kBounceDistance, banner->center().y });
        },
        [weak, run](bool) {
            if (auto self = weak.lock(); self && self->m_bannerRun == run)
                self->bounceBack();
        });
}

void QuestUIViewController::bounceBack()
{
    // Cleared up front because both paths below return the banner to its place, one at once and
    // one by animation.
    m_bannerOut = false;
    if (!bannerShown()) {
        // Nobody sees it bounce: it goes back in place and the run ends, rather than moving unseen
        // for the rest of its eight seconds (each move would wake a resting garden's frames).
        tapMeButton->setCenter({ tapMeButton->center().x - kBounceDistance, tapMeButton->center().y });
        endTapMeBanner();
        return;
    }
    std::weak_ptr<QuestUIViewController> weak = weak_from_this();
    std::weak_ptr<Button> weakBanner = tapMeButton;
    const int run = m_bannerRun;
    View::animate(
        0.2, 1.0, AnimationOptionNone,
        [weakBanner] {
            if (auto banner = weakBanner.lock())
                banner->setCenter({ banner->center().x - kBounceDistance, banner->center().y });
        },
        [weak, run](bool) {
            auto self = weak.lock();
            if (!self || self->m_bannerRun != run)
                return;
            ++self->bounceCount;
            // The count rises after each return, so the fifth makes it 5 and ends the run. A
            // banner hidden or removed meanwhile ends it sooner.
            if (self->bounceCount < kBouncesPerRun && self->bannerShown()) {
                self->setTapMeState();
                self->bounce();
                return;
            }
            self->endTapMeBanner();
        });
    setTapMeState();
}

bool QuestUIViewController::bannerShown() const
{
    return tapMeButton && tapMeButton->superview() && !tapMeButton->isHidden();
}

// Does not move the banner, so callers must have it back in place already. Alpha 0 gives the next
// run's fade-in its starting point.
void QuestUIViewController::endTapMeBanner()
{
    // What the run left waiting (an animation stopped by the removal) finds it over.
    ++m_bannerRun;
    tapMeButton->setAlpha(0);
    tapMeButton->removeFromSuperview();
    bounceCount = 0;
    setTapMeState();
}

void QuestUIViewController::setTapMeState()
{
    // This flag wins over the quest's state, so while it is set the banner is not hidden here,
    // whatever the state.
    if (isShowTapMe) {
        setBannerText(bannerTextForKey("1"));
        return;
    }
    const int state = questObject ? questObject->state : 0;
    switch (state) {
    case QuestObject::kStateNew: setBannerText(bannerTextForKey("2")); break;
    case QuestObject::kStateStarted: setBannerText(bannerTextForKey("3")); break;
    case QuestObject::kStateComplete: setBannerText(bannerTextForKey("4")); break;
    default:
        // Hiding also stops a run under way: its next step finds bannerShown false and ends it.
        if (tapMeButton)
            tapMeButton->setHidden(true);
        break;
    }
}

void QuestUIViewController::setBannerText(const std::string& text)
{
    m_bannerText = text;
    if (tapMeText)
        tapMeText->setText(text);
}

void QuestUIViewController::iconButtonPressed(Control& sender)
{
    // Holds the icon for the length of the call, since the handler may drop the last other
    // reference to it.
    auto self = shared_from_this();
    if (auto d = delegate.lock())
        d->handleQuestViewEvents(sender, *this);
}

void QuestUIViewController::tapMeButtonPressed(Control& sender)
{
    auto self = shared_from_this();
    if (auto d = delegate.lock())
        d->handleQuestViewEvents(sender, *this);
}

// Only detaches the views; the members keep them. A banner run still going ends at its next step
// because the banner has no superview.
void QuestUIViewController::removeViews()
{
    if (iconButton)
        iconButton->removeFromSuperview();
    if (tapMeButton)
        tapMeButton->removeFromSuperview();
    if (checkImageView)
        checkImageView->removeFromSuperview();
}

} // namespace tessaly
