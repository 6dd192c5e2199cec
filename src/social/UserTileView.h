#pragma once

#include "foundation/Value.h"
#include "shell/basegrid/SelectableTileView.h"

#include <memory>
#include <optional>
#include <string>

namespace tessaly {

class ImageView;
class KIVResult;
class SocialUser;
class View;

// A grid item of the invite grids: the social user a tile shows. The selection lives in the
// social user, so it survives the grid's cell reuse.
class SocialUserTile : public Record {
public:
    static constexpr const char* kClassName = "SocialUser";

    std::shared_ptr<SocialUser> socialUser;

    static Value toValue(const std::shared_ptr<SocialUser>& user);
    static std::shared_ptr<SocialUser> from(const Value& value);
};

// One person of an invite grid (Facebook friends, contacts, Game Center and OpenFeint friends):
// picture, first name and a second line (the e-mail address, or the level of a friend who plays).
// A tap toggles the person's selection; an OpenFeint friend is invited on the tap itself.
class UserTileView : public SelectableTileView {
public:
    static constexpr const char* kClassName = "UserTileView";
    static constexpr const char* kLayoutName = "SocialTile";
    static constexpr const char* kUserTileTap = "USER_TILE_TAP";
    static constexpr std::int32_t kNotAPlayer = 2147483647;
    static constexpr double kSelectionBorderWidth = 2;

    UserTileView();
    ~UserTileView() override;

    void laoadTileData() override;
    void tileSelected() override;
    static std::shared_ptr<KIVResult> unpackKIVResultForProvider(int provider, const KIVResult& metaResult);

    std::shared_ptr<SocialUser> record() const { return SocialUserTile::from(data()); }

    std::shared_ptr<View> thumbnailImage;
    bool used = false;
    std::optional<std::string> operationKey;

private:
    std::shared_ptr<ImageView> border() const;
};

} // namespace tessaly
