#pragma once

#include "shell/BasePanel.h"

#include <memory>
#include <optional>
#include <string>

namespace tessaly {

class ImageView;
class Label;

// What a wall post will look like: its link title, the link's text, the address and the picture.
// Opened with {"bodyText", "linkTitle", "linkURL", "imageURL", "linkBody", "gardenLabel"}, each
// when given.
class SocialPostPreviewPopup : public BasePanel {
public:
    static constexpr const char* kClassName = "SocialPostPreviewPopup";

    struct Post {
        std::optional<std::string> body, linkTitle, linkURL, imageURL, linkBody;
        bool gardenLabel = false;
    };
    // The popup's data for a post.
    static Value dataFor(const Post& post);
    static void showPostPreviewWithBody(const Post& post);

    SocialPostPreviewPopup();
    bool initWithDict(const Value& data) override;
    bool init() override { return initWithDict(Value()); }

    std::shared_ptr<Label> linkTitleLabel, linkBodyLabel, linkURLLabel, bodyLabel, gardenLabel;
    std::shared_ptr<ImageView> pictureView;
};

} // namespace tessaly
