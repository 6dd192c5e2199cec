#pragma once

#include "foundation/NotificationCenter.h"
#include "shell/basegrid/BaseGridView.h"
#include "ui/LayoutOwner.h"

#include <memory>
#include <vector>

namespace tessaly {

class GiftTileData;
class GiftVO;
class Label;
class View;
class ViewManager;

// The gift tab's grid of the catalogue: the unlocked gifts, then the locked ones; one gift chosen.
class AvailableGiftsView : public BaseGridView, public LayoutOwner {
public:
    static constexpr const char* kLayoutName = "AvailableGiftsView";

    struct Geometry {
        int perRow, tileWidth, rowWidth, rowHeight;
    };
    static Geometry geometry(bool pad);

    // Loads the grid and fills it from the catalogue; false when the layout cannot be loaded.
    // The gift tiles draw on the gift tab's view manager and read its player.
    explicit AvailableGiftsView(std::weak_ptr<ViewManager> views);

    bool init();
    // New tiles from the catalogue, nothing chosen.
    void configureAllGifts();
    // Exactly the gifts with the tapped gift's id are chosen.
    void gtiftTileSelectionChanged(const GiftTileData& tapped);
    // The gift of the first chosen tile.
    std::shared_ptr<GiftVO> getSelectedGift() const;

    const std::shared_ptr<View>& view() const { return m_view; }
    const std::vector<std::shared_ptr<GiftTileData>>& allGiftsArray() const { return m_allGifts; }
    void reload();

    std::shared_ptr<Label> giftText, noGiftText, m_tap;
    std::shared_ptr<View> gridHolder;

private:
    std::shared_ptr<View> m_view;
    std::vector<std::shared_ptr<GiftTileData>> m_allGifts;
    ObserverToken m_selection;
    std::weak_ptr<ViewManager> m_views;
};

} // namespace tessaly
