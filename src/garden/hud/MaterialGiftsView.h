#pragma once

#include "foundation/NotificationCenter.h"
#include "shell/basegrid/BaseGridView.h"
#include "ui/LayoutOwner.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class DecorationVO;
class Label;
class MaterialTileData;
class ServerSession;
class View;

// The request popup's grid of askable materials, one picked at a time.
class MaterialGiftsView : public BaseGridView, public LayoutOwner {
public:
    static constexpr const char* kLayoutName = "MaterialGiftsView";
    static constexpr const char* kTextClass = "MaterialGiftPopup";

    // The askable materials and the crystal chapters are read from the game's models through its
    // server session (the innermost open one without it).
    explicit MaterialGiftsView(std::weak_ptr<ServerSession> server = {});

    struct Geometry {
        int perRow, tileWidth, rowWidth, rowHeight;
    };
    static Geometry geometry(bool pad);

    // Loads the grid and fills it; false when the layout cannot be loaded.
    bool init();
    // One record per askable material, in the game model's order, none picked.
    void configureAllGifts();
    // Exactly the notified record's material stays picked.
    void materialGiftTileSelectionChanged(const MaterialTileData& tapped);
    // Picks a material from outside. The time crystal, which is no askable material, comes to the
    // front as the one picked record while crystal chapters run, and is left out once they are over.
    void setSelectedGift(const std::shared_ptr<DecorationVO>& gift);
    std::vector<std::string> getSelectedMaterialGifts() const;

    const std::shared_ptr<View>& view() const { return m_view; }
    const std::vector<std::shared_ptr<MaterialTileData>>& allGiftsArray() const { return m_allGifts; }
    void reload();

    std::shared_ptr<Label> giftText, noGiftText;
    std::shared_ptr<View> gridHolder;

private:
    std::shared_ptr<View> m_view;
    std::vector<std::shared_ptr<MaterialTileData>> m_allGifts;
    std::weak_ptr<ServerSession> m_server;
    ObserverToken m_selection;
};

} // namespace tessaly
