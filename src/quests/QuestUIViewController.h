#pragma once

#include "AssetManager/ResourceLoadImageDelegate.h"
#include "shell/ViewManager.h"
#include "ui/Geometry.h"

#include <functional>
#include <memory>
#include <string>

namespace tessaly {

class Button;
class Control;
class ImageView;
class QuestEventsDelegate;
class QuestObject;
class RLMCallbackInfo;
class UILabelStroke;
class View;

// One quest's icon on the garden screen: the quest's picture as a button, a tap-me banner that
// slides out beside it and bounces, and a check mark over a complete quest. The HUD manager
// decides when banners play and handles the taps; the icon draws, animates, loads its picture
// and reports taps. Its views live on the garden layer.
class QuestUIViewController : public ResourceLoadImageDelegate,
                              public std::enable_shared_from_this<QuestUIViewController> {
public:
    static constexpr const char* kPanelName = "QuestUIViewController";
    static constexpr const char* kPlaceholderImage = "build.png";
    static constexpr const char* kBannerImage = "tap_me_bg.png";
    static constexpr const char* kCheckImage = "check1.png";
    static constexpr const char* kIconFolder = "img/QuestIcons/";
    static constexpr int kBouncesPerRun = 5;
    static constexpr double kBounceDistance = 50;
    static constexpr double kEntryOffset = 200;
    static constexpr double kEntryOvershoot = 50;

    // Streams a content picture to a delegate; answers the request, or null.
    using PictureStream = std::function<std::shared_ptr<RLMCallbackInfo>(
        const std::string& url, std::weak_ptr<ResourceLoadImageDelegate>)>;

    // The icon lives on the garden layer of the view manager and loads its picture through the
    // stream; without a stream it keeps its placeholder.
    QuestUIViewController(std::weak_ptr<ViewManager> views, PictureStream stream);
    ~QuestUIViewController() override;
    QuestUIViewController(const QuestUIViewController&) = delete;
    QuestUIViewController& operator=(const QuestUIViewController&) = delete;

    // Builds the icon button and the banner at the anchor and puts the button on the garden layer.
    void initViewPosition(Point anchor);
    // Streams "img/QuestIcons/<name>" for the icon and refreshes the banner's text.
    void updateQuestIcon(const std::string& iconName);
    void getImage(std::shared_ptr<Image> image) override;
    // Detaches the kept picture request and keeps the new one.
    void saveIconImageCallback(std::shared_ptr<RLMCallbackInfo> callback);
    void addCheckMark();
    void initializeForAnimation();
    void startIconAnimation();
    // One banner run: fade in, five bounces, gone.
    void startTapMeBanner();
    // The banner's text by the quest's state; hides the banner for a state without one.
    void setTapMeState();
    void iconButtonPressed(Control& sender);
    void tapMeButtonPressed(Control& sender);
    // Takes every view of the icon off the garden layer (the manager's rebuild).
    void removeViews();

    void setQuestObject(std::shared_ptr<QuestObject> quest) { questObject = std::move(quest); }
    void setDelegate(std::weak_ptr<QuestEventsDelegate> d) { delegate = std::move(d); }
    void setIsShowTapMe(bool on) { isShowTapMe = on; }
    Point anchor() const { return m_anchor; }
    // The file name of the picture on the icon (the placeholder until the quest's arrives).
    const std::string& iconPicture() const { return m_iconPicture; }
    // The last text the banner was given ("" before any).
    const std::string& bannerText() const { return m_bannerText; }

    std::shared_ptr<Button> iconButton;
    std::shared_ptr<Button> tapMeButton;
    std::shared_ptr<UILabelStroke> tapMeText;
    std::shared_ptr<ImageView> checkImageView;
    std::shared_ptr<QuestObject> questObject;
    std::weak_ptr<QuestEventsDelegate> delegate;
    bool isShowTapMe = true;
    int bounceCount = 0;
    std::shared_ptr<RLMCallbackInfo> iconImageCallback;

private:
    // Routes one picture request's answer to the icon, so an answer meant for an earlier request
    // is told apart from the current one.
    class ImageRequest;
    void imageArrived(const ImageRequest& request, std::shared_ptr<Image> image);
    // A bounce: out by kBounceDistance, then back (bounceBack) after a second out.
    void bounce();
    void bounceBack();
    // The banner stands on the garden layer and is not hidden: a run goes on only while it does.
    bool bannerShown() const;
    // The end of a run: the banner leaves the layer, to fade in again at the next.
    void endTapMeBanner();
    void setBannerText(const std::string& text);

    // The garden layer of this view manager holds the icon's views.
    View* gardenLayer() const;

    std::weak_ptr<ViewManager> m_views;
    PictureStream m_stream;
    Point m_anchor;
    std::string m_iconPicture;
    std::string m_requestedPicture;
    std::string m_bannerText;
    std::shared_ptr<ImageRequest> m_imageRequest;
    // Counts banner runs and their ends: a step of a run that has ended or given way finds
    // another number and does nothing.
    int m_bannerRun = 0;
    // The banner stands kBounceDistance out of its place (its model, whatever the picture shows).
    bool m_bannerOut = false;
};

} // namespace tessaly
