#include "social/SocialPostPreviewPopup.h"

#include "foundation/StringUtils.h"
#include "shell/ViewManager.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly {

namespace {

std::string previewEntry(const Value& data, const char* key)
{
    const Value* entry = data.find(key);
    return entry ? stringValueOf(*entry) : std::string();
}

} // namespace

Value SocialPostPreviewPopup::dataFor(const Post& post)
{
    Value data = Value::dictionary();
    const std::pair<const char*, const std::optional<std::string>*> entries[]
        = { { "bodyText", &post.body }, { "linkTitle", &post.linkTitle }, { "linkURL", &post.linkURL },
              { "imageURL", &post.imageURL }, { "linkBody", &post.linkBody } };
    for (const auto& [key, text] : entries) {
        if (*text)
            data.set(key, **text);
    }
    if (post.gardenLabel)
        data.set("gardenLabel", true);
    return data;
}

void SocialPostPreviewPopup::showPostPreviewWithBody(const Post& post)
{
    if (auto views = ViewManager::sharedInstance())
        views->showPopup(kClassName, views->popupLayer().get(), dataFor(post));
}

SocialPostPreviewPopup::SocialPostPreviewPopup()
{
    outlet("linkTitleLabel", linkTitleLabel);
    outlet("linkBodyLabel", linkBodyLabel);
    outlet("linkURLLabel", linkURLLabel);
    outlet("bodyLabel", bodyLabel);
    outlet("gardenLabel", gardenLabel);
    outlet("pictureView", pictureView);
    action("closePressed:", [this](Control&) {
        auto self = shared_from_this();
        close();
    });
}

bool SocialPostPreviewPopup::initWithDict(const Value& data)
{
    BasePanel::initWithDict(data);
    if (!loadLayout(kClassName))
        return false;
    ViewManager::setCustomFontAndShadow(*view());
    linkTitleLabel->setText(previewEntry(data, "linkTitle"));
    linkBodyLabel->setText(previewEntry(data, "linkBody"));
    linkURLLabel->setText(previewEntry(data, "linkURL"));
    bodyLabel->setText(previewEntry(data, "bodyText"));
    gardenLabel->setHidden(!data.find("gardenLabel"));
    auto views = ViewManager::sharedInstance();
    const std::string image = previewEntry(data, "imageURL");
    if (!image.empty() && views && views->hooks().streamToImageView)
        views->hooks().streamToImageView(image, pictureView);
    centreViewOnScreen();
    return true;
}

} // namespace tessaly
