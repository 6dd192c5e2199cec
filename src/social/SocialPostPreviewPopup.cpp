/*
 * Builds a preview of a post from a dictionary and, for an invitation, sends the link's text and
 * picture to the microblog. dataFor turns a Post into that dictionary and initWithDict reads it
 * back, so the key strings in both must match. A picture comes either ready in the data or through
 * fetchPicture, whose callbacks can run after the popup has gone and therefore reach it through
 * weak pointers.
 */
#include "social/SocialPostPreviewPopup.h"

#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "services/BoundedFetch.h"
#include "services/MicroblogClient.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly {

namespace {

constexpr const char* kPreviewTexts = "SocialPostPreviewPopup";

// Data that is not a dictionary and a missing key both give an empty string, so callers need no
// check of their own.
std::string previewEntry(const Value& data, const char* key)
{
    const Value* entry = data.isDictionary() ? data.find(key) : nullptr;
    return entry ? stringValueOf(*entry) : std::string();
}

bool isWebAddress(const std::string& address)
{
    return address.starts_with("http://") || address.starts_with("https://");
}

} // namespace

Value ImageRecord::toValue(std::shared_ptr<Image> image)
{
    auto record = std::make_shared<ImageRecord>();
    record->image = std::move(image);
    return Value::object(kClassName, Dictionary {}, record);
}

// Gives null both for a value that carries no ImageRecord and for a record whose image is null.
std::shared_ptr<Image> ImageRecord::from(const Value& value)
{
    auto record = value.recordAs<ImageRecord>();
    return record ? record->image : nullptr;
}

Value SocialPostPreviewPopup::dataFor(const Post& post)
{
    Value data = Value::dictionary();
    const std::pair<const char*, const std::optional<std::string>*> entries[]
        = { { "bodyText", &post.body }, { "linkTitle", &post.linkTitle }, { "linkURL", &post.linkURL },
              { "imageURL", &post.imageURL }, { "linkBody", &post.linkBody } };
    for (const auto& [key, text] : entries) {
        // An unset field is left out, while one set to an empty string is still stored.
        if (*text)
            data.set(key, **text);
    }
    // initWithDict tests only whether this key exists, so storing false would show the caption
    // too. The key must be absent when the caption is not wanted.
    if (post.gardenLabel)
        data.set("gardenLabel", true);
    return data;
}

void SocialPostPreviewPopup::showPostPreviewWithBody(ViewManager& views, const Post& post)
{
    views.showPopup(kClassName, views.popupLayer().get(), dataFor(post));
}

SocialPostPreviewPopup::SocialPostPreviewPopup()
{
    outlet("bodyText", bodyText);
    outlet("linkTitle", linkTitle);
    outlet("linkURL", linkURL);
    outlet("linkBody", linkBody);
    outlet("labelGarden", labelGarden);
    outlet("thumbnailImage", thumbnailImage);
    outlet("okButton", okButton);
    outlet("inviteButton", inviteButton);
    outlet("closeButton", closeButton);
    action("okButtonClicked:", [this](Control&) { okButtonClicked(); });
    action("closeButtonClicked:", [this](Control&) { closeButtonClicked(); });
    action("inviteButtonClicked:", [this](Control&) { inviteButtonClicked(); });
}

// A picture callback that can still lock m_alive during destruction reads false and leaves the
// popup's fields alone.
SocialPostPreviewPopup::~SocialPostPreviewPopup()
{
    *m_alive = false;
}

bool SocialPostPreviewPopup::initWithDict(const Value& data)
{
    BasePanel::initWithDict(data);
    if (!loadLayout(kClassName))
        return false;
    centreViewOnScreen();
    // Hidden before the data is read, so that opening without a dictionary, as init() does, shows
    // neither of them.
    labelGarden->setHidden(true);
    linkURL->setHidden(true);
    if (data.isDictionary()) {
        bodyText->setText(previewEntry(data, "bodyText"));
        linkTitle->setText(previewEntry(data, "linkTitle"));
        linkURL->setText(previewEntry(data, "linkURL"));
        linkBody->setText(previewEntry(data, "linkBody"));
        labelGarden->setHidden(!data.find("gardenLabel"));
        // A ready picture wins over "imageURL": when "image" is present no fetch is started, even
        // if its record holds nothing.
        if (const Value* image = data.find("image"))
            thumbnailImage->setImage(ImageRecord::from(*image));
        else if (const std::string address = previewEntry(data, "imageURL"); !address.empty())
            fetchPicture(address);
        // Presence alone decides here; the value stored under "invitePreview" is not looked at.
        if (data.find("invitePreview")) {
            okButton->setHidden(true);
            inviteButton->setHidden(false);
        }
    }
    ViewManager::setCustomFontAndShadow(*view());
    okButton->setTitle(panelText(1, kPreviewTexts));
    inviteButton->setTitle(panelText(3, kPreviewTexts));
    labelGarden->setText(panelText(2, kPreviewTexts));
    return true;
}

void SocialPostPreviewPopup::fetchPicture(const std::string& address)
{
    // The picture arrives when it arrives: the preview is shown at once, and a picture that does
    // not come leaves it without one.
    if (!isWebAddress(address)) {
        auto views = viewManager();
        if (views && views->hooks().streamToImageView)
            views->hooks().streamToImageView(address, thumbnailImage);
        return;
    }
    // Raised before the fetch starts, so that a callback finishing early cannot have its false
    // overwritten.
    m_waitingForPicture = true;
    std::weak_ptr<bool> alive = m_alive;
    std::weak_ptr<ImageView> target = thumbnailImage;
    // The bare this is touched only after the alive flag has been locked and read as true.
    auto finished = [this, alive] {
        if (auto living = alive.lock(); living && *living)
            m_waitingForPicture = false;
    };
    fetchBounded(
        UrlRequest(address), MicroblogClient::kMaxPictureBytes,
        [target, address, finished](FetchedAnswer answer) {
            finished();
            auto view = target.lock();
            if (!view)
                return;
            // Any status but 200 leaves the picture view as it was; the waiting flag has already
            // been lowered by then.
            if (answer.status != 200) {
                TRACE_LINE(kTraceWarn, "the post's picture {} answered HTTP {}", address, answer.status);
                return;
            }
            // The bytes are borrowed from answer.body without a copy, so decoding has to happen
            // inside this callback.
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(answer.body.data());
            auto image = Image::fromData(std::span<const std::uint8_t>(bytes, answer.body.size()));
            if (!image) {
                TRACE_LINE(kTraceWarn, "the post's picture {} cannot be read: {}", address, image.error());
                return;
            }
            view->setImage(*image);
        },
        [address, finished](const std::string& error) {
            finished();
            TRACE_LINE(kTraceWarn, "the post's picture {} did not arrive: {}", address, error);
        },
        "the picture's address cannot be reached", std::weak_ptr<const void>(m_alive));
}

void SocialPostPreviewPopup::okButtonClicked()
{
    // Holds the popup until the method returns, since close may release its last owner.
    auto self = shared_from_this();
    close();
}

void SocialPostPreviewPopup::closeButtonClicked()
{
    auto self = shared_from_this();
    close();
}

void SocialPostPreviewPopup::inviteButtonClicked()
{
    auto self = shared_from_this();
    // Stays empty when no picture has arrived or it cannot be turned into PNG; the post is then
    // tried with text alone.
    std::vector<std::uint8_t> picture;
    if (auto image = thumbnailImage->image()) {
        if (auto png = image->pngData())
            picture = std::move(*png);
    }
    // A refused post is only logged, and the popup closes either way. The text and picture are
    // taken before close, while the outlets still hold them.
    if (!MicroblogClient::sharedInstance()->postStatus(linkBody->text(), std::move(picture)))
        TRACE_LINE(kTraceWarn, "the invitation was not posted: the microblog holds no usable login");
    close();
}

} // namespace tessaly
