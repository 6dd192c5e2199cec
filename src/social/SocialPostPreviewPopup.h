#pragma once

#include "foundation/Value.h"
#include "shell/BasePanel.h"

#include <memory>
#include <optional>
#include <string>

namespace tessaly {

class Button;
class Image;
class ImageView;
class Label;
class ViewManager;

// A picture carried in a popup's data ("image").
class ImageRecord : public Record {
public:
    static constexpr const char* kClassName = "UIImage";

    std::shared_ptr<Image> image;

    static Value toValue(std::shared_ptr<Image> image);
    static std::shared_ptr<Image> from(const Value& value);
};

// What a wall post will look like: its message, the link's title and text, the picture and the
// garden caption; the link's address is filled but never shown. Opened with {"bodyText",
// "linkTitle", "linkURL", "linkBody", "gardenLabel", "image", "imageURL", "invitePreview"}, each
// when given. A picture given by address arrives later without holding up anything; one that does
// not arrive leaves the preview without a picture. An invitation ("invitePreview") offers the
// invite button in place of OK: it posts the link's text with the picture to the microblog.
class SocialPostPreviewPopup : public BasePanel {
public:
    static constexpr const char* kClassName = "SocialPostPreviewPopup";

    struct Post {
        std::optional<std::string> body, linkTitle, linkURL, imageURL, linkBody;
        bool gardenLabel = false;
    };
    // The popup's data for a post.
    static Value dataFor(const Post& post);
    // Opens the preview on that view manager's popup layer.
    static void showPostPreviewWithBody(ViewManager& views, const Post& post);

    SocialPostPreviewPopup();
    ~SocialPostPreviewPopup() override;
    bool initWithDict(const Value& data) override;
    bool init() override { return initWithDict(Value()); }

    void okButtonClicked();
    void closeButtonClicked();
    // Posts the link's text with the picture to the microblog, then closes.
    void inviteButtonClicked();

    // Whether the picture named by "imageURL" is still on its way.
    bool isWaitingForPicture() const { return m_waitingForPicture; }

    std::shared_ptr<Label> bodyText, linkTitle, linkURL, linkBody, labelGarden;
    std::shared_ptr<ImageView> thumbnailImage;
    std::shared_ptr<Button> okButton, inviteButton, closeButton;

private:
    void fetchPicture(const std::string& address);

    bool m_waitingForPicture = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tessaly
