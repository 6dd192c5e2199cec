#pragma once

#include "hog/scene/ItemVO.h"
#include "hog/scene/SceneItemsVO.h"
#include "server/modelInterface/IModel.h"
#include "server/modelInterface/Shuffling.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// The items of the scene being played: six listed slots and a waiting pool keyed by lower-case
// object name. One instance from the model registry; it posts no change notifications. The two
// collections are refilled in place, so holders of a reference see every load.
class SceneModel : public IModel {
public:
    static constexpr const char* kClassName = "SceneModel";
    static constexpr std::size_t kListedSlots = 6;

    using ItemList = std::vector<std::shared_ptr<ItemVO>>;

    SceneModel();

    // The registry's instance (created on first use).
    static std::shared_ptr<SceneModel> shared();

    // Fills the slots and the pool from the record (blitz records are shuffled first).
    void loadScene(SceneItemsVO& record);
    const std::shared_ptr<SceneItemsVO>& sceneItemsVO() const { return m_sceneItemsVO; }
    void setSceneItemsVO(std::shared_ptr<SceneItemsVO> record) { m_sceneItemsVO = std::move(record); }

    ItemList& itemsCurrentlySeeking() { return m_itemsCurrentlySeeking; }
    std::map<std::string, std::shared_ptr<ItemVO>>& itemsToFind() { return m_itemsToFind; }

    // The listed items without dummies, in slot order.
    ItemList getValidItemsCurrentlySeeking() const;
    std::shared_ptr<ItemVO> getItemForMovieClipName(std::string_view objectName) const;
    // The last entry whose object name equals the name ignoring case; none for no name.
    static std::shared_ptr<ItemVO> getItemWithObjectNameInArray(
        const ItemList& items, const std::optional<std::string_view>& objectName);
    static std::shared_ptr<ItemVO> getDummyItem();
    // True for an item whose name is empty or missing; false for no item.
    static bool isDummyItem(const std::shared_ptr<ItemVO>& item);

    // The random source of the blitz shuffle (tests seed it).
    void setShuffleRandom(ShuffleRandom random) { m_random = std::move(random); }

private:
    std::shared_ptr<SceneItemsVO> m_sceneItemsVO;
    ItemList m_itemsCurrentlySeeking;
    std::map<std::string, std::shared_ptr<ItemVO>> m_itemsToFind;
    ShuffleRandom m_random;
};

} // namespace tessaly
