/*
 * Shows a sale question for one decoration, with its picture, its title and the value it brings
 * in. Loading the view fills any missing labels and sets the fixed texts; loadImage and
 * setBuildingNameText each ask for the view first, so they may be called in either order. Selling
 * posts a notice and then closes the popup, while the other two buttons close it without any
 * notice.
 */
#include "garden/world/SellPopUp.h"

#include "foundation/NotificationCenter.h"
#include "garden/world/IGardenEditHost.h"
#include "server/texts/SentenceStop.h"
#include "server/vo/DecorationVO.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tessaly {

namespace {

// Missing or empty text counts as 0. strtod reads the leading number, so "12abc" gives 12 and text
// without a number gives 0.
double priceOf(const std::optional<std::string>& text)
{
    return text && !text->empty() ? std::strtod(text->c_str(), nullptr) : 0.0;
}

std::string withAmount(const std::string& prefix, double amount)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", amount);
    return prefix + " " + text;
}

} // namespace

SellPopUp::SellPopUp(IGardenEditHost& host, std::shared_ptr<DecorationVO> definition)
    : ViewController(kLayoutName)
    , m_host(host)
    , m_definition(std::move(definition))
{
    outlet("cancelButton", cancelButton);
    outlet("sellButton", sellButton);
    outlet("closeButton", closeButton);
    outlet("sellText", sellText);
    outlet("sellBtnText", sellBtnText);
    outlet("m_sell", m_sell);
    outlet("m_info", m_info);
    outlet("m_cancel", m_cancel);
    outlet("sellItemImage", sellItemImage);
    action("sellButtonClicked:", [this](Control&) { sellButtonClicked(); });
    action("cancelButtonClicked:", [this](Control&) { cancelButtonClicked(); });
    action("closeButtonClicked:", [this](Control&) { closeButtonClicked(); });
}

void SellPopUp::viewDidLoad()
{
    for (auto* label : { &sellText, &sellBtnText, &m_sell, &m_info, &m_cancel })
        if (!*label)
            *label = std::make_shared<Label>();
    if (!sellItemImage)
        sellItemImage = std::make_shared<ImageView>();
    m_host.playSound(sounds::kWindowOpen);
    m_host.applyGameFont(*view());
    // Set after applyGameFont so that the question keeps its own size.
    sellText->setFont(Font(ViewManager::kGameFont, kQuestionFontSize));
    m_sell->setText(m_host.panelText(1, kLayoutName));
    m_info->setText(m_host.panelText(2, kLayoutName));
    m_cancel->setText(m_host.panelText(3, kLayoutName));
}

std::string SellPopUp::thumbKey(const std::string& imagePath)
{
    // snprintf cuts a key longer than 511 characters to fit instead of overrunning the buffer.
    char key[512];
    std::snprintf(key, sizeof key, kThumbFormat, imagePath.c_str());
    return key;
}

void SellPopUp::loadImage()
{
    // Called for its effect: loading the view makes sure sellItemImage exists before it is handed
    // on.
    view();
    if (m_definition && m_definition->image_path && !m_definition->image_path->empty())
        m_host.streamToImageView(thumbKey(*m_definition->image_path), sellItemImage);
}

// Two zero prices give "0", a gold price alone is converted by kGoldToSilver, and a silver price
// alone is reduced by kSilverShare. A definition priced in both gets no text.
std::optional<std::string> SellPopUp::sellValueText(const DecorationVO& definition, const std::string& prefix)
{
    const double silver = priceOf(definition.ingame_cash_cost);
    const double gold = priceOf(definition.real_cash_cost);
    if (silver == 0 && gold == 0)
        return prefix + " 0";
    if (silver == 0 && gold > 0)
        return withAmount(prefix, gold * kGoldToSilver);
    // std::round takes halves away from zero, so 12.5 shows as 13, where "%.0f" alone can print
    // 12.
    if (silver > 0 && gold == 0)
        return withAmount(prefix, std::round(silver * kSilverShare));
    return std::nullopt;
}

void SellPopUp::setBuildingNameText()
{
    view();
    if (!m_definition)
        return;
    const auto title = m_host.titleOfDecoration(m_definition->name.value_or(""));
    // A decoration without a known title gets the fixed question instead.
    sellText->setText(title ? withSentenceStop(*title, SentenceStop::Question) : std::string(kNoTitleQuestion));
    // Without a value, as when both prices are set, the button keeps the text it had.
    if (auto value = sellValueText(*m_definition, m_host.panelText(4, kLayoutName)))
        sellBtnText->setText(*value);
}

bool SellPopUp::isShown() const
{
    // The loaded test comes first so that asking does not itself load the popup.
    auto* self = const_cast<SellPopUp*>(this);
    return self->isViewLoaded() && self->view()->superview() != nullptr;
}

void SellPopUp::sellButtonClicked()
{
    // The sale may let go of the popup; it lives until this press is done.
    auto self = shared_from_this();
    m_host.playSound(sounds::kButtonClickYes);
    m_host.notifications().post(ModeManager::kEditSell);
    removeViewFromSuperview(false);
}

// Closes without posting kEditSell, so listeners to that notice hear nothing of a cancelled sale.
void SellPopUp::cancelButtonClicked()
{
    m_host.playSound(sounds::kClosePopup);
    removeViewFromSuperview(false);
}

void SellPopUp::closeButtonClicked()
{
    m_host.playSound(sounds::kClosePopup);
    removeViewFromSuperview(false);
}

} // namespace tessaly
