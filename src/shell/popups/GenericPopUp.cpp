/*
 * Builds a general popup from keyed data and carries its button presses to a delegate. The data
 * chooses the layout, then the parts common to the styles are set, and one setup method for the
 * style has the last word on most of them. The canned builders produce such data, and open shows
 * it through the view manager before attaching the delegate. Fatal popups share one process-wide
 * flag: a popup ends the process on dismissal only while its own cause still equals that flag.
 */
#include "shell/popups/GenericPopUp.h"

#include "audio/SoundNames.h"
#include "foundation/NotificationCenter.h"
#include "server/Logger/TraceLog.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/texts/UITextManager.h"
#include "shell/IMainViewController.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <cmath>

namespace tessaly {

namespace {

// One flag serves the whole process. It holds the cause of the popup built last if that one is
// fatal, and is empty otherwise.
std::optional<FatalCause>& exitFlag()
{
    static std::optional<FatalCause> flag;
    return flag;
}

constexpr const char* kButtonClickPlay = "ButtonClickPlay";
constexpr const char* kConnectionTitleCN = "无法连接服务器";
constexpr const char* kConnectionTitleTW = "無法連接服務器";
constexpr const char* kConnectionButton = "退出";
constexpr const char* kSmall = "small";

std::string text(int key)
{
    return BasePanel::panelText(key, GenericPopUp::kClassName);
}

// A missing text yields the class name, a dot and the key, so the gap shows on screen as a
// readable name instead of an empty label.
std::string uiText(const char* key, const char* className)
{
    return UITextManager::getUITextByKey(key, className).value_or(std::string(className) + "." + key);
}

// Returns null when the key is missing or holds something other than a string. The pointer leads
// into data, so it must not be kept beyond data's lifetime or across a change to it.
const std::string* stringAt(const Value& data, std::string_view key)
{
    const Value* v = data.find(key);
    return v && v->isString() ? &v->asString() : nullptr;
}

// Accepts null, so an outlet that the loaded layout does not fill is skipped. Code that uses an
// outlet directly has no such check and needs it present in the layout.
void show(View* view, bool visible)
{
    if (view)
        view->setHidden(!visible);
}

void setTitleOf(Button* button, const std::string& titleText)
{
    if (button)
        button->setTitle(titleText);
}

// The cause travels inside the data as its exit status number, and initWithDict turns it back into
// a cause with causeForStatus. The closing true puts the popup over the main view instead of the
// popup layer.
GenericPopUp::Canned fatal(FatalCause cause, Value title, Value message, Value button)
{
    return { Value::dictionary({ { GenericPopUp::kStyleKey, 0 }, { GenericPopUp::kPopupSizeKey, kSmall },
                 { GenericPopUp::kTitleKey, std::move(title) }, { GenericPopUp::kMessageKey, std::move(message) },
                 { GenericPopUp::kButton1TextKey, std::move(button) },
                 { GenericPopUp::kFatalCauseKey, ProcessExit::statusFor(cause) } }),
        true };
}

// Reverses ProcessExit::statusFor by trying the listed causes in turn, so a new fatal cause has to
// be added to this list too. A status that matches none of them gives no cause, and the popup is
// then not fatal.
std::optional<FatalCause> causeForStatus(std::int64_t status)
{
    for (FatalCause cause : { FatalCause::ConnectionError, FatalCause::LoadingFailed, FatalCause::ServiceFailure,
             FatalCause::ForcedRestart })
        if (ProcessExit::statusFor(cause) == status)
            return cause;
    return std::nullopt;
}

} // namespace

GenericPopUp::GenericPopUp()
{
    outlet("popupView", popupView);
    outlet("profileImageView", profileImageView);
    outlet("backGroundImage", backGroundImage);
    outlet("frontImage", frontImage);
    outlet("goldImage", goldImage);
    outlet("tileText", tileText);
    outlet("loadingText", loadingText);
    outlet("messageText", messageText);
    outlet("messageTextRight", messageTextRight);
    outlet("wonderText", wonderText);
    outlet("button1", button1);
    outlet("closeButton", closeButton);
    outlet("leftButton", leftButton);
    outlet("rightButton", rightButton);
    outlet("viralTellFriendsButton", viralTellFriendsButton);
    outlet("viralPreviewButton", viralPreviewButton);
    outlet("waitButton", waitButton);
    outlet("buyInstantlyButton", buyInstantlyButton);
    action("cancelButtonClicked:", [this](Control& sender) { cancelButtonClicked(&sender); });
    action("closeButtonClicked:", [this](Control& sender) { closeButtonClicked(&sender); });
    action("leftButtonPressed:", [this](Control& sender) { leftButtonPressed(&sender); });
    action("rightButtonPressed:", [this](Control& sender) { rightButtonPressed(&sender); });
    action("viralTellFriendsButtonPressed:", [this](Control& sender) { viralTellFriendsButtonPressed(&sender); });
    action("viralPreviewButtonPressed:", [this](Control& sender) { viralPreviewButtonPressed(&sender); });
}

GenericPopUp::~GenericPopUp() = default;

std::optional<FatalCause> GenericPopUp::exitOnDismiss()
{
    return exitFlag();
}

// A fatal popup that is still open keeps its own cause, but endsProcess then answers false for it,
// so dismissing it leaves the process running.
void GenericPopUp::resetExitOnDismiss()
{
    exitFlag().reset();
}

// Returns false when the layout cannot be loaded. That happens before the exit flag is touched, so
// the cause set by an earlier popup survives the failure.
bool GenericPopUp::initWithDict(const Value& data)
{
    TRACE_SCOPE(kTraceInfo, "");
    BasePanel::init();
    const std::string* size = data.isKeyed() ? stringAt(data, kPopupSizeKey) : nullptr;
    const bool small = size && *size == kSmall;
    if (!loadLayout(small ? kSmallLayout : kClassName))
        return false;
    if (small) {
        show(viralTellFriendsButton.get(), false);
        show(viralPreviewButton.get(), false);
    }
    if (const std::string* alignment = data.isKeyed() ? stringAt(data, "messageTextAlignment") : nullptr;
        alignment && *alignment == "1") {
        messageText->setTextAlignment(TextAlignment::Left);
        // The message starts at 190 and ends 20 short of the popup's right edge: in a popup 600
        // wide it gets 600 - 210 = 390 and ends at 580.
        const Rect f = messageText->frame();
        messageText->setFrame({ 190, f.origin.y, popupView->frame().size.width - 210, f.size.height });
    }
    centreViewOnScreen();
    show(leftButton.get(), false);
    show(rightButton.get(), false);
    show(wonderText.get(), false);
    ViewManager::setCustomFontAndShadow(*view());

    // Clearing the flag disarms an earlier fatal popup that is still open, unless this one sets
    // the same cause again below. The delegate is dropped here as well, so it has to be set after
    // this method has run, as open does.
    exitFlag().reset();
    m_delegate.reset();
    initializePopUpWithData(data);
    exitFlag().reset();
    // A fatal canned popup takes the flag once it is built.
    if (data.isKeyed()) {
        if (const Value* cause = data.find(kFatalCauseKey); cause && cause->isNumber())
            m_fatalCause = causeForStatus(cause->asInt());
    }
    if (m_fatalCause)
        exitFlag() = m_fatalCause;
    setTitleOf(viralPreviewButton.get(), text(46));
    return true;
}

// Runs the common steps first and the style's setup after them, so the style can override what was
// shown or framed here. Data that is not keyed stops after the optional parts are hidden, leaving
// the rest as the layout has it.
void GenericPopUp::initializePopUpWithData(const Value& data)
{
    show(wonderText.get(), false);
    show(messageTextRight.get(), false);
    show(waitButton.get(), false);
    show(buyInstantlyButton.get(), false);
    show(goldImage.get(), false);
    if (!data.isKeyed())
        return;
    show(profileImageView.get(), false);
    m_style = int(data[kStyleKey].asInt());
    if (const std::string* name = stringAt(data, "panelName"))
        setPanelName(*name);
    const double boxWidth = popupView->frame().size.width;
    if (const Value* index = data.find("profileIndex"); index && index->isNumber()) {
        // The challenger's picture comes from the social layer; the message moves beside it.
        show(profileImageView.get(), true);
        TRACE_LINE(kTraceInfo, "the value of index is: {}", index->asInt());
        // The message begins 40 to the right of the picture and ends 50 before the popup's edge.
        // With the picture at x 20 and 100 wide, x is 160, and a popup 600 wide leaves 600 - 160 -
        // 50 = 390.
        const Rect p = profileImageView->frame();
        const double x = std::floor(p.origin.x + p.size.width + 40);
        messageText->setFrame({ x, std::floor(p.origin.y - 20), boxWidth - x - 50, p.size.height + 50 });
    }
    if (const std::string* additional = stringAt(data, "additionalText")) {
        // The label is placed from the picture's frame even when the picture is hidden. With the
        // picture at x 20 in a popup 600 wide, it starts at 10 and is 600 - 10 - 30 = 560 wide.
        const Rect p = profileImageView->frame();
        const double x = std::floor(p.origin.x - 10);
        auto label = std::make_shared<Label>(Rect { x, std::floor(p.origin.y + p.size.height + 40),
            std::floor(boxWidth - x - 30), std::floor(p.size.height / 2) });
        label->setBackgroundColor(Color::clear());
        label->setTextColor(Color::whiteColor());
        label->setTextAlignment(TextAlignment::Center);
        // initWithDict applies the custom font before this label exists, so the label has to set
        // its own.
        label->setFont(Font(ViewManager::kGameFont, 20));
        label->setText(*additional);
        popupView->addSubview(label);
    }
    // The presence of this key is what counts; its value is not read, and the picture is the fixed
    // visit-loading image. If that image cannot be loaded, the popup keeps its layout frame.
    if (data.contains("backGroundImagePath")) {
        if (auto image = Image::namedUncached(kVisitLoadingImage)) {
            backGroundImage->setImage(image);
            // Centred on the screen: the popup's own view is centred there already.
            const Size s = image->size();
            const Size box = view()->bounds().size;
            // Each half is cut to a whole number before subtracting, which keeps the origin on
            // whole points: a box 1024 wide and an image 301 wide give 512 - 150 = 362. The popup
            // also takes the image's size, so widths read from popupView afterwards are the new
            // ones.
            popupView->setFrame({ std::floor(box.width / 2) - std::floor(s.width / 2),
                std::floor(box.height / 2) - std::floor(s.height / 2), s.width, s.height });
            backGroundImage->setFrame({ 0, 0, s.width, s.height });
        }
    }
    switch (m_style) {
    case kPopUpNormal: setUpNormal(data); break;
    case kPopUpQuestion: setUpQuestion(data); break;
    case kPopUpLoading: setUpLoading(data); break;
    case kPopUpYesNo: setUpYesNo(data); break;
    case kPopUpViral: setUpViral(data); break;
    default: break;
    }
    // This has to follow the switch, because setUpViral shows both of these buttons.
    if (ProgramSettings::isLowResolutionPhone()) {
        show(viralTellFriendsButton.get(), false);
        show(viralPreviewButton.get(), false);
    }
}

// A missing title empties the title label here, while the other styles that read a title leave the
// layout's text in place. The ordinary message wins over the right-hand one, so when both are
// given the second is ignored.
void GenericPopUp::setUpNormal(const Value& data)
{
    TRACE_LINE(kTraceInfo, "kPopUpNormal");
    show(loadingText.get(), false);
    show(frontImage.get(), false);
    tileText->setText(data[kTitleKey].isString() ? data[kTitleKey].asString() : std::string());
    if (const std::string* message = stringAt(data, kMessageKey)) {
        messageText->setText(*message);
        show(messageText.get(), true);
        show(messageTextRight.get(), false);
    } else if (const std::string* right = stringAt(data, "messageright")) {
        messageTextRight->setText(*right);
        show(messageTextRight.get(), true);
        show(messageText.get(), false);
    }
    if (const std::string* buttonText = stringAt(data, kButton1TextKey)) {
        TRACE_LINE(kTraceInfo, "button1 title {}", *buttonText);
        button1->setTitle(*buttonText);
    }
    show(viralTellFriendsButton.get(), false);
    show(viralPreviewButton.get(), false);
    if (const std::string* front = stringAt(data, "front_image"))
        loadImageWithName(*front, true);
    if (const Value* local = data.find("local_image"); local && local->isString()) {
        // The view is shown only if the named image is found, so a wrong name does not bring up an
        // empty picture.
        if (auto image = Image::named(local->asString())) {
            frontImage->setImage(image);
            show(frontImage.get(), true);
        }
    }
    if (const std::string* back = stringAt(data, "back_image"))
        loadImageWithName(*back, false);
}

// Sets the title and the main button's text; where the data lacks one of them, the layout's own
// text stays.
void GenericPopUp::setUpQuestion(const Value& data)
{
    TRACE_LINE(kTraceInfo, "kPopUpQuestion");
    show(viralTellFriendsButton.get(), false);
    show(viralPreviewButton.get(), false);
    show(loadingText.get(), false);
    show(frontImage.get(), false);
    if (const std::string* t = stringAt(data, kTitleKey))
        tileText->setText(*t);
    if (const std::string* buttonText = stringAt(data, kButton1TextKey))
        button1->setTitle(*buttonText);
}

// After this no button is left on the popup: the main, close and viral ones are hidden here and
// the others earlier. Code has to close it, for instance through closeGenericPopup.
void GenericPopUp::setUpLoading(const Value& data)
{
    TRACE_LINE(kTraceInfo, "kPopUpLoading");
    show(button1.get(), false);
    show(frontImage.get(), true);
    show(closeButton.get(), false);
    show(tileText.get(), false);
    show(messageText.get(), false);
    show(loadingText.get(), true);
    if (const std::string* loading = stringAt(data, "loadingText"))
        loadingText->setText(*loading);
    show(viralTellFriendsButton.get(), false);
    show(viralPreviewButton.get(), false);
}

void GenericPopUp::setUpYesNo(const Value& data)
{
    TRACE_LINE(kTraceInfo, "kPopUpYesNo");
    for (View* v :
        std::initializer_list<View*> { viralTellFriendsButton.get(), waitButton.get(), buyInstantlyButton.get(),
            viralPreviewButton.get(), goldImage.get(), frontImage.get(), button1.get(), loadingText.get() })
        show(v, false);
    // initWithDict hides the left and right buttons for every style, so this style has to bring
    // them back.
    for (View* v :
        std::initializer_list<View*> { leftButton.get(), rightButton.get(), tileText.get(), messageText.get() })
        show(v, true);
    if (const std::string* left = stringAt(data, "LeftButtonText"))
        leftButton->setTitle(*left);
    const std::string* right = stringAt(data, "RightButtonText");
    // The value kInstantCompleteGold is a marker and not a title: it swaps the left and right
    // buttons for the wait and buy buttons with the gold picture.
    if (right && *right == kInstantCompleteGold) {
        show(leftButton.get(), false);
        show(rightButton.get(), false);
        show(waitButton.get(), true);
        show(buyInstantlyButton.get(), true);
        show(goldImage.get(), true);
    } else if (right) {
        rightButton->setTitle(*right);
    }
    if (const std::string* t = stringAt(data, kTitleKey))
        tileText->setText(*t);
    if (const std::string* message = stringAt(data, kMessageKey))
        messageText->setText(*message);
    if (const std::string* front = stringAt(data, "front_image")) {
        if (auto image = Image::namedUncached(*front))
            frontImage->setImage(image);
        // The picture view is shown even when the named image is not found, and the message is
        // moved beside it in both cases.
        show(frontImage.get(), true);
        const Rect f = frontImage->frame();
        const double boxWidth = popupView->frame().size.width;
        // With the picture at x 20 and 100 wide, x is 130, and a popup 600 wide gives the message
        // 600 - 130 - 30 = 440.
        const double x = std::floor(f.origin.x + f.size.width + 10);
        messageText->setFrame({ x, std::floor(f.origin.y), boxWidth - x - 30, f.size.height });
        Rect left = leftButton->frame();
        left.origin.x -= 20;
        leftButton->setFrame(left);
        const Rect r = rightButton->frame();
        // The huge width keeps the message from wrapping while it is measured, so its text must be
        // set before this point.
        const double oneLine = messageText->sizeThatFits({ 100000, 1000 }).width;
        // The new x adds the right button's own old width to the left button's shifted x. With the
        // left button moved from 100 to 80 and a right button 120 wide, that is 80 + 120 + 20 =
        // 220, a gap of 20 when both buttons are equally wide.
        rightButton->setFrame({ left.origin.x + r.size.width + 20, r.origin.y, 0.7 * oneLine, r.size.height });
    }
}

// The tell-friends button stands in for the right one: it takes the right button's text and
// reports the right button's id when pressed, so a delegate handles both alike.
void GenericPopUp::setUpViral(const Value& data)
{
    TRACE_LINE(kTraceInfo, "kPopUpViral");
    show(wonderText.get(), false);
    show(frontImage.get(), false);
    show(leftButton.get(), false);
    show(viralTellFriendsButton.get(), true);
    show(viralPreviewButton.get(), true);
    show(rightButton.get(), false);
    rightButton->setEnabled(false);
    show(button1.get(), false);
    show(tileText.get(), true);
    show(messageText.get(), true);
    show(loadingText.get(), false);
    if (const std::string* right = stringAt(data, "RightButtonText"))
        viralTellFriendsButton->setTitle(*right);
    if (const std::string* t = stringAt(data, kTitleKey))
        tileText->setText(*t);
    if (const std::string* message = stringAt(data, kMessageKey))
        messageText->setText(*message);
    // The key must be present and read as true; a false value keeps the wonder label hidden.
    if (const Value* wonder = data.find("wonderText"); wonder && wonder->asBool())
        show(wonderText.get(), true);
    if (const std::string* front = stringAt(data, "front_image")) {
        // Beside a front picture the message moves to the right-hand label. The ordinary label
        // already holds the same text, so it is hidden to avoid showing it twice.
        messageTextRight->setText(data[kMessageKey].isString() ? data[kMessageKey].asString() : std::string());
        show(messageTextRight.get(), true);
        show(messageText.get(), false);
        show(frontImage.get(), true);
        loadImageWithName(*front, true);
    }
    if (const Value* local = data.find("local_image"); local && local->isString()) {
        if (auto image = Image::named(local->asString())) {
            frontImage->setImage(image);
            show(frontImage.get(), true);
        }
    }
    // On these phones initializePopUpWithData hides both viral buttons after this method returns,
    // so the main button is shown to leave the user something to press.
    if (ProgramSettings::isLowResolutionPhone())
        show(button1.get(), true);
}

// The path is the thumbnail folder, the building's name and the thumbnail file, joined without
// separators, so the constants must bring their own. Without a view manager or its streaming hook
// nothing is requested and the view keeps its picture.
void GenericPopUp::loadImageWithName(const std::string& buildingName, bool front)
{
    const std::string path = std::string(GameModel::kThumbnailFolder) + buildingName + GameModel::kThumbnailFile;
    TRACE_LINE(kTraceInfo, "Image path is: {}", path);
    auto views = viewManager();
    if (views && views->hooks().streamToImageView)
        views->hooks().streamToImageView(path, front ? frontImage : backGroundImage);
}

// ---- Buttons

void GenericPopUp::report(Control* sender, int buttonId, const char* sound)
{
    // Locking holds the delegate for the whole call, even if its last other owner lets go
    // meanwhile. Without a delegate the press makes no sound and reports nothing.
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    if (sound)
        playSound(sound);
    delegate->onButtonClick(sender, buttonId, *this);
}

void GenericPopUp::leftButtonPressed(Control* sender)
{
    report(sender, GenericPopUpDelegate::kLeftButtonId, sounds::kWindowClosed);
}

void GenericPopUp::rightButtonPressed(Control* sender)
{
    report(sender, GenericPopUpDelegate::kRightButtonId, kButtonClickPlay);
}

void GenericPopUp::viralTellFriendsButtonPressed(Control* sender)
{
    TRACE_LINE(kTraceInfo, "Tell Friends Button Clicked.");
    report(sender, GenericPopUpDelegate::kRightButtonId, kButtonClickPlay);
}

void GenericPopUp::viralPreviewButtonPressed(Control* sender)
{
    TRACE_LINE(kTraceInfo, "Preview Button Clicked.");
    report(sender, GenericPopUpDelegate::kPreviewButtonId, nullptr);
}

// Posts the step only while the tutorial stands at its close step, so closing popups at other
// times does not move it on. The view manager and the hook may both be absent, so they are checked
// before the call.
void GenericPopUp::postTutorialCloseStep()
{
    auto views = viewManager();
    if (views && views->hooks().tutorialStep && views->hooks().tutorialStep() == kTutorialCloseStep)
        NotificationCenter::defaultCenter().post(names::kTutorialStepNotification, nullptr,
            Value::dictionary({ { names::kTutorialStepKey, kTutorialCloseStep }, { names::kStepModeKey, 1 } }));
}

// The first test is needed because two empty causes compare equal: without it, dismissing an
// ordinary popup would count as fatal and the callers would read a cause that is not there.
bool GenericPopUp::endsProcess() const
{
    // Only the fatal popup itself ends the process, with its own cause's status.
    return m_fatalCause && exitFlag() == m_fatalCause;
}

void GenericPopUp::cancelButtonClicked(Control* sender)
{
    // The panel may be let go while this runs (its delegate or close); keep it alive.
    auto self = std::static_pointer_cast<GenericPopUp>(shared_from_this());
    // The tutorial notice goes out before the delegate hears of the press, and the delegate hears
    // of it while the popup is still open.
    postTutorialCloseStep();
    report(sender, GenericPopUpDelegate::kMainButtonId, sounds::kWindowClosed);
    // Decided before closing: a popup waiting behind this one opens on the close.
    const bool ends = endsProcess();
    // The forced-update popup stays on screen after its main button is pressed, so the user cannot
    // get past it this way.
    if (panelName() != kForcedUpdatePopUp)
        close();
    // Reading the cause after close is possible because self still holds the popup.
    if (ends)
        ProcessExit::end(*m_fatalCause);
    TRACE_LINE(kTraceInfo, "Cancel Button Clicked.");
}

// With a delegate, this reports the press and leaves closing to the delegate; the process is not
// ended from here either. Without one, the popup closes itself and then ends the process if it is
// still the fatal one.
void GenericPopUp::closeButtonClicked(Control* sender)
{
    auto self = std::static_pointer_cast<GenericPopUp>(shared_from_this());
    postTutorialCloseStep();
    if (hasDelegate()) {
        report(sender, GenericPopUpDelegate::kCloseButtonId, sounds::kWindowClosed);
    } else {
        // Taken before close for the same reason as in cancelButtonClicked: building the next
        // popup clears or replaces the flag.
        const bool ends = endsProcess();
        close();
        if (ends)
            ProcessExit::end(*m_fatalCause);
    }
    TRACE_LINE(kTraceInfo, "close Button Clicked.");
}

// ---- Canned popups

std::shared_ptr<GenericPopUp> GenericPopUp::open(const Canned& canned, std::weak_ptr<GenericPopUpDelegate> delegate)
{
    TRACE_LINE(kTraceInfo, "data: {}", canned.data.describe());
    // The canned popups open from anywhere, the gateway's error path included, on the shell's
    // view manager and over its main view.
    auto manager = ViewManager::sharedInstance();
    View* parent = manager->popupLayer().get();
    // Declared outside the block below so that the main view stays owned until showPopup has
    // returned; parent is a plain pointer to it.
    std::shared_ptr<View> mainView;
    if (canned.onMainView) {
        // When the main view is not loaded, parent becomes null; it does not fall back to the
        // popup layer.
        if (auto controller = IMainViewController::shared(); controller && controller->isViewLoaded())
            mainView = controller->view();
        parent = mainView.get();
    }
    // The result is null when showPopup gives nothing or a panel of another class, and callers of
    // open have to allow for that.
    auto popup = std::dynamic_pointer_cast<GenericPopUp>(manager->showPopup(kClassName, parent, canned.data));
    // The delegate comes after showPopup because initWithDict drops the one it finds. An expired
    // delegate is not set at all.
    if (popup && !delegate.expired())
        popup->setDelegate(std::move(delegate));
    return popup;
}

// The three numbers are keys into this class's text table. The popup carries no fatal cause and
// opens on the popup layer unless the caller changes the result, as cannedForcedUpdate does.
GenericPopUp::Canned GenericPopUp::plain(int titleKey, int messageKey, int buttonKey, bool small)
{
    Value data = Value::dictionary({ { kStyleKey, 0 }, { kTitleKey, Value(text(titleKey)) },
        { kMessageKey, Value(text(messageKey)) }, { kButton1TextKey, Value(text(buttonKey)) } });
    if (small)
        data.set(kPopupSizeKey, kSmall);
    return { data, false };
}

std::string GenericPopUp::popupText(int key)
{
    return text(key);
}

// The title and button are constants in the code, so they do not depend on the text table. The
// folder "zh_cn/" gets the simplified title, and every other language folder gets the traditional
// one.
GenericPopUp::Canned GenericPopUp::cannedServiceCallError(const std::string& message)
{
    return fatal(FatalCause::ConnectionError,
        Value(ProgramSettings::languageFolder() == "zh_cn/" ? kConnectionTitleCN : kConnectionTitleTW), Value(message),
        Value(kConnectionButton));
}

GenericPopUp::Canned GenericPopUp::cannedLoadingFailed()
{
    return fatal(FatalCause::LoadingFailed, Value(panelText(1, kConstantsTable)), Value(text(9)), Value(text(8)));
}

// The standard texts replace only an absent message or title; an empty string that is passed in is
// shown as it is.
GenericPopUp::Canned GenericPopUp::cannedServiceCallFailure(
    const std::optional<std::string>& message, const std::optional<std::string>& title)
{
    return fatal(FatalCause::ServiceFailure, Value(title.value_or(panelText(1, kConstantsTable))),
        Value(message.value_or(text(9))), Value(text(8)));
}

GenericPopUp::Canned GenericPopUp::cannedForceRestart()
{
    return fatal(FatalCause::ForcedRestart, Value(text(10)), Value(text(12)), Value(text(13)));
}

GenericPopUp::Canned GenericPopUp::cannedForcedUpdate()
{
    Canned canned = plain(40, 41, 42);
    // cancelButtonClicked compares the panel name with this one to decide that the popup stays
    // open.
    canned.data.set("panelName", kForcedUpdatePopUp);
    canned.onMainView = true;
    return canned;
}

// The two button texts are read by setUpYesNo. No title is given, so the one in the layout
// remains.
GenericPopUp::Canned GenericPopUp::cannedSkipScene()
{
    return { Value::dictionary({ { kStyleKey, 3 }, { kMessageKey, Value(uiText("body", kSkipSceneTexts)) },
                 { "LeftButtonText", Value(uiText("exit", kSkipSceneTexts)) },
                 { "RightButtonText", Value(uiText("continue", kSkipSceneTexts)) }, { "panelName", kSkipScenePopup } }),
        false };
}

void GenericPopUp::showServiceCallErrorPopUpWithErrorMessage(const std::string& message)
{
    open(cannedServiceCallError(message));
}

void GenericPopUp::showLoadingFailedPopUp()
{
    open(cannedLoadingFailed());
}

void GenericPopUp::showServiceCallFailurePopUp(
    const std::optional<std::string>& message, const std::optional<std::string>& title)
{
    open(cannedServiceCallFailure(message, title));
}

void GenericPopUp::showForceRestartPopup()
{
    open(cannedForceRestart());
}

void GenericPopUp::showForcedUpdatePopUp(std::weak_ptr<GenericPopUpDelegate> delegate)
{
    open(cannedForcedUpdate(), std::move(delegate));
}

void GenericPopUp::skipScenePopup(std::weak_ptr<GenericPopUpDelegate> delegate)
{
    open(cannedSkipScene(), std::move(delegate));
}

// Closes the visible popup only if it reports a connection error; popups with another cause or
// none are left alone.
void GenericPopUp::closeServiceCallErrorPopUp()
{
    auto* popup = dynamic_cast<GenericPopUp*>(ViewManager::sharedInstance()->isPopupVisible(kClassName));
    if (!popup || popup->fatalCause() != FatalCause::ConnectionError)
        return;
    // The flag is cleared only while it still names the connection error, so a cause set by a
    // popup built later is kept.
    if (exitFlag() == FatalCause::ConnectionError)
        resetExitOnDismiss();
    popup->close();
}

// Closes whichever popup of this class is visible, a fatal one included. It bypasses the button
// handlers, so the delegate gets no report from them and their process exit is not reached.
void GenericPopUp::closeGenericPopup()
{
    if (auto popup = ViewManager::sharedInstance()->isPopupVisible(kClassName))
        popup->close();
}

} // namespace tessaly
