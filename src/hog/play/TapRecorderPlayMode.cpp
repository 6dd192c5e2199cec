/*
 * Lists sought items in the bottom bar and records taps without matching them against that list.
 * initializeView puts up the bars and makes the sought clips hittable; each tap then goes through
 * objectFoundInstance, which appends to taps and refreshes the bottom bar, whose found number is
 * the size of taps.
 */
#include "hog/play/TapRecorderPlayMode.h"

#include "app/ViewManager.h"
#include "hog/scene/HOGManager.h"
#include "hog/scene/HogBottomHudController.h"
#include "hog/scene/HogTopHudController.h"
#include "hog/scene/MovieClip.h"
#include "hog/scene/SceneModel.h"
#include "hog/scene/UIHOGScene.h"
#include "server/Logger/TraceLog.h"
#include "server/texts/UITextManager.h"
#include "ui/Button.h"
#include "ui/Label.h"

namespace tessaly {

namespace {

constexpr const char* kItemTextKey = "beginner";

// An item called cup is looked up as cup.beginner in the scene's texts and falls back to cup when
// there is no text. An empty name gives an empty title.
std::string itemTitle(const std::string& scene, const ItemVO& item)
{
    const std::string name = item.name.value_or("");
    if (name.empty())
        return {};
    const std::string path = name + "." + kItemTextKey;
    return UITextManager::getSceneItemText(scene, path).value_or(name);
}

} // namespace

TapRecorderPlayMode::TapRecorderPlayMode(int mode)
    : m_mode(mode)
{
}

void TapRecorderPlayMode::initializeView()
{
    auto manager = ViewManager::sharedInstance();
    auto bottom = HogBottomHudController::getInstance();
    auto top = HogTopHudController::getInstance();
    if (const auto& layer = manager->hogLayer()) {
        layer->addSubview(top->view);
        layer->addSubview(bottom->view);
    }
    bottom->reset_pic_hint();
    top->updateData();
    // The sought items' clips take part in the hit test.
    for (const auto& clip : UIHOGScene::sharedInstance()->getCurrentlySeekingMovieClips())
        clip->setClipInteractionEnabled(true);
}

void TapRecorderPlayMode::updateBottomHud()
{
    auto bottom = HogBottomHudController::getInstance();
    auto model = SceneModel::shared();
    const std::string scene = HOGManager::sharedInstance()->currentSceneName;
    const auto slots = bottom->slots();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i])
            continue;
        // Slots past the end of the list, or all of them without a model, get an empty title,
        // which wipes what they showed before.
        std::shared_ptr<ItemVO> item;
        if (model && i < model->itemsCurrentlySeeking().size())
            item = model->itemsCurrentlySeeking()[i];
        slots[i]->setTitle(item ? itemTitle(scene, *item) : std::string());
    }
    if (bottom->_txtNumFound)
        bottom->_txtNumFound->setText(std::to_string(taps.size()));
}

void TapRecorderPlayMode::objectFoundInstance(const std::string&, const std::shared_ptr<MovieClip>& clip, int x, int y)
{
    // The clip's own name is recorded, not the name passed in; a null clip gives an empty name but
    // still counts as a tap.
    const std::string name = clip ? clip->_name().value_or("") : std::string();
    TRACE_LINE(kTraceInfo, "mode {} tap on {} at {},{}", m_mode, name, x, y);
    taps.push_back({ name, x, y });
    updateBottomHud();
}

} // namespace tessaly
