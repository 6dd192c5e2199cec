/*
 * Gives the offer popups a set of stateless helpers: reading the game model, looking up texts,
 * building picture paths, and working on the popup layer. Missing models, views or texts lead to a
 * zero, the key itself or no action, so callers need not test for them first. The path builders
 * return no value for a name they refuse, and stream accepts that as nothing to load.
 */
#include "store/OfferSupport.h"

#include "foundation/StringUtils.h"
#include "server/ServerSession.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/player/UserModel.h"
#include "server/texts/UITextManager.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/UserNonPlaceableVO.h"
#include "shell/ViewManager.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly {

namespace {

// Names from the server become parts of content paths: they must stay plain names.
bool plainName(const std::string& name, bool allowSlash)
{
    if (name.empty() || name.find("..") != std::string::npos || name.find('\\') != std::string::npos)
        return false;
    // With slashes allowed, "garden/bench" passes but "/garden" does not; otherwise a slash
    // anywhere refuses the name.
    return allowSlash ? name.front() != '/' : name.find('/') == std::string::npos;
}

} // namespace

bool OfferSupport::pad()
{
    return ProgramSettings::isPadDevice();
}

// Counts 0 when the model, the crystal holding or its count is absent.
int OfferSupport::crystalCount(ServerSession& server)
{
    auto model = server.model<GameModel>();
    auto holding = model ? model->getTimeCrystalMaterial() : nullptr;
    return holding && holding->count ? static_cast<int>(longLongValueOf(Value(*holding->count))) : 0;
}

std::int64_t OfferSupport::serverTime(ServerSession& server)
{
    auto model = server.model<GameModel>();
    return model ? model->m_currentServerTime : 0;
}

// A missing text shows its key, so a label is not left blank.
std::string OfferSupport::uiText(const std::string& key, const std::string& className)
{
    return UITextManager::getUITextByKey(key, className).value_or(key);
}

std::string OfferSupport::missionText(const std::string& key)
{
    return UITextManager::getMissionTextByKey(key).value_or(key);
}

std::string OfferSupport::storyText(const std::string& key)
{
    return UITextManager::getStoriesTextByKey(key).value_or(key);
}

void OfferSupport::replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // An empty search text matches at every position, so the loop would never end.
    if (from.empty())
        return;
    // The search resumes after the inserted text, so a replacement containing the searched text is
    // not replaced again: "a" to "aa" turns "aba" into "aabaa" and stops.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

void OfferSupport::setText(const std::shared_ptr<Label>& label, const std::string& text)
{
    if (label)
        label->setText(text);
}

std::optional<std::string> OfferSupport::sceneThumbnail(const std::string& scene)
{
    if (!plainName(scene, false))
        return std::nullopt;
    return "Scenes/thumbnails/" + scene + ".jpg";
}

std::optional<std::string> OfferSupport::decorationThumbnail(const DecorationVO& decoration)
{
    // An absent path becomes empty, which plainName refuses.
    const std::string path = decoration.image_path.value_or("");
    if (!plainName(path, true))
        return std::nullopt;
    return "Buildings/" + path + "/thumb.png";
}

std::optional<std::string> OfferSupport::chapterBackground(const std::string& story)
{
    if (!plainName(story, false))
        return std::nullopt;
    return "Chapters/" + story + "_background.png";
}

void OfferSupport::stream(const std::shared_ptr<ViewManager>& views, const std::optional<std::string>& key,
    const std::shared_ptr<ImageView>& view)
{
    // The streaming hook may be unset, and calling an empty one would fail.
    if (key && view && views && views->hooks().streamToImageView)
        views->hooks().streamToImageView(*key, view);
}

void OfferSupport::showGoldShortage(const std::shared_ptr<ViewManager>& views)
{
    if (views)
        views->show<NotEnoughGoldSilverPopUp>({ .type = NotEnoughGoldSilverPopUp::kGoldType });
}

void OfferSupport::addOverlay(const std::shared_ptr<ViewManager>& views, int tag)
{
    if (views && views->popupLayer())
        views->addOverlayViewWithRect(views->popupLayer()->frame(), *views->popupLayer(), tag);
}

void OfferSupport::removeOverlay(const std::shared_ptr<ViewManager>& views, int tag)
{
    const auto& layer = views ? views->popupLayer() : nullptr;
    // Looks the tag up afresh after each removal, so overlays stacked under one tag all go. The
    // loop ends once the layer holds no view with that tag.
    while (View* overlay = layer ? layer->viewWithTag(tag) : nullptr)
        overlay->removeFromSuperview();
}

void OfferSupport::applyPhoneTransform(View& view)
{
    // The transform lifts a phone-sized layout to the scene. A layout drawn at the scene's own size
    // (ours: the phone shows the 1152-point scene scaled down) already fits, and scaled 2.4 times
    // it would spill far past the screen: it keeps its place and size.
    if (view.frame().size.width * kPhoneScale > ViewManager::kWideScreenWidth)
        return;
    // The order of shift and scale matters; swapping them would put the view elsewhere.
    view.setTransform(view.transform().translated(kPhoneShiftX, kPhoneShiftY).scaled(kPhoneScale, kPhoneScale));
}

} // namespace tessaly
