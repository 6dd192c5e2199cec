#pragma once

#include "foundation/NotificationCenter.h"
#include "shell/basegrid/BaseGridView.h"
#include "ui/LayoutOwner.h"
#include "ui/TextField.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tessaly {

class Label;
class NeighborTileData;
class ServerSession;
class View;

// The neighbour picker: a grid of the friend model's neighbours to pick from, for gifts (mode 0)
// or material requests (mode 1, leaving out the neighbours already asked).
class AllNeighborsView : public BaseGridView, public LayoutOwner, public TextFieldDelegate {
public:
    static constexpr const char* kLayoutName = "AllNeighborsView";
    static constexpr const char* kTextClass = "MaterialGiftPopup";
    static constexpr const char* kSetSpecificUserSelected = "SetSpecificUserSelected";
    static constexpr int kGiftMode = 0;
    static constexpr int kMaterialMode = 1;
    // The user id the friends reply gives to no user.
    static constexpr const char* kNoUser = "0";
    // The preselection when there is none.
    static constexpr const char* kNoPreselection = "none";

    struct Geometry {
        int perRow, tileWidth, rowWidth, rowHeight;
    };
    static Geometry geometry(bool pad);

    // The game clock of the gift mode is read from the game's server session (the innermost open
    // one without it).
    explicit AllNeighborsView(std::weak_ptr<ServerSession> server = {});

    // Loads the picker and fills it; `alreadyAsked` is left out in material mode. False when the
    // layout cannot be loaded.
    bool initForView(int mode, std::set<std::string> alreadyAsked = {});
    void getAllNeighborsArray(int mode);
    // The user ids of the picked neighbours not yet used, in grid order.
    std::vector<std::string> getSelectedArray() const;
    // Marks those neighbours used, or every picked one when there is no list; reloads.
    void setGiftSentToUsers(const std::optional<std::vector<std::string>>& userIds);

    const std::shared_ptr<View>& view() const { return m_view; }
    // Shows the tiles whose garden, first or last name begins with the text (case ignored); the
    // empty text shows every tile. The shown tiles hold the same records.
    void updateSearchArray(const std::string& text);
    void textFieldDidEndEditing(TextField& field) override;
    bool textFieldShouldReturn(TextField& field) override;

    // Every eligible neighbour, and the tiles shown now.
    const std::vector<std::shared_ptr<NeighborTileData>>& neighbors() const { return m_neighbors; }
    const std::vector<std::shared_ptr<NeighborTileData>>& getpTilesArray() const { return m_shown; }
    void reload();

    std::shared_ptr<View> gridHolder;
    std::shared_ptr<Label> neighborLabel, noNeighborLabel, tapToSelectLabel;
    std::shared_ptr<TextField> m_search;

private:
    std::shared_ptr<View> m_view;
    std::vector<std::shared_ptr<NeighborTileData>> m_neighbors;
    std::vector<std::shared_ptr<NeighborTileData>> m_shown;
    std::set<std::string> m_alreadyAsked;
    std::string m_selectedNeighbor = kNoPreselection;
    ObserverToken m_specificUser;
    std::weak_ptr<ServerSession> m_server;
};

} // namespace tessaly
