#include "hog/scene/SceneModel.h"
#include "server/ServerSession.h"

#include "server/Logger/TraceLog.h"
#include "server/modelInterface/ModelManager.h"

#include <algorithm>
#include <cctype>

namespace tessaly {

namespace {

constexpr std::string_view kAnimatedMarker = "anim_";

std::string lowerCase(std::string_view text)
{
    std::string out(text);
    std::transform(
        out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && lowerCase(a) == lowerCase(b);
}

} // namespace

SceneModel::SceneModel()
    : IModel(kClassName, { "sceneItemsVO", "itemsCurrentlySeeking", "itemsToFind" })
{
}

std::shared_ptr<SceneModel> SceneModel::shared()
{
    // For the callers outside the game's objects (the script's steps, tests).
    return ServerSession::innermost().model<SceneModel>();
}

void SceneModel::loadScene(SceneItemsVO& record)
{
    TRACE_SCOPE(kTraceInfo, "sid={}, mode={}, items={}", record.sceneId, record.gameMode, record.items.size());
    m_itemsCurrentlySeeking.clear();
    m_itemsToFind.clear();
    if (record.gameMode == SceneItemsVO::kModeBlitz)
        shuffle(record.items, m_random ? m_random : processShuffleRandom());
    for (const auto& item : record.items) {
        if (!item || !item->name || item->name->find(kAnimatedMarker) != std::string::npos)
            continue;
        // Such an item could never be matched by a clip; listing it would block a slot for good.
        if (item->objectName.empty()) {
            TRACE(kTraceErr, "item '{}' has no object name; left out", *item->name);
            continue;
        }
        if (m_itemsCurrentlySeeking.size() >= kListedSlots)
            m_itemsToFind[lowerCase(item->objectName)] = item;
        else
            m_itemsCurrentlySeeking.push_back(item);
    }
}

SceneModel::ItemList SceneModel::getValidItemsCurrentlySeeking() const
{
    ItemList out;
    for (const auto& item : m_itemsCurrentlySeeking) {
        if (!isDummyItem(item))
            out.push_back(item);
    }
    return out;
}

std::shared_ptr<ItemVO> SceneModel::getItemForMovieClipName(std::string_view objectName) const
{
    return getItemWithObjectNameInArray(m_itemsCurrentlySeeking, objectName);
}

std::shared_ptr<ItemVO> SceneModel::getItemWithObjectNameInArray(
    const ItemList& items, const std::optional<std::string_view>& objectName)
{
    // An empty name (an unnamed clip) would otherwise match every dummy slot.
    if (!objectName || objectName->empty())
        return nullptr;
    std::shared_ptr<ItemVO> found;
    for (const auto& item : items) {
        if (item && equalsIgnoringCase(item->objectName, *objectName))
            found = item;
    }
    return found;
}

std::shared_ptr<ItemVO> SceneModel::getDummyItem()
{
    auto item = std::make_shared<ItemVO>();
    item->name = std::string();
    return item;
}

bool SceneModel::isDummyItem(const std::shared_ptr<ItemVO>& item)
{
    return item && (!item->name || item->name->empty());
}

} // namespace tessaly
