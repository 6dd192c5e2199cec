#pragma once

#include "shell/basegrid/BaseGridTileView.h"
#include "ui/LayoutOwner.h"

#include <memory>

namespace tessaly {

class Button;
class CommunityUserVO;
class ImageView;
class Label;
class SocialUser;
class View;

// One community player on the free-invite page: avatar, garden name, level and an invite button.
// Its data is a typed value carrying the CommunityUserVO. A player already invited (its
// invitationStatus above 0) is not invited again.
class FreeInviteTile : public BaseGridTileView, public LayoutOwner {
public:
    static constexpr const char* kClassName = "FreeInviteTile";

    FreeInviteTile();
    void laoadTileData() override;
    void inviteButtonTouched();
    static const char* cellIdentifier() { return kClassName; }

    // The tile's data for a community record.
    static Value dataFor(const std::shared_ptr<CommunityUserVO>& record);
    std::shared_ptr<CommunityUserVO> record() const;

    std::shared_ptr<Label> nameText, levelText;
    std::shared_ptr<View> thumbNailView;
    std::shared_ptr<Button> inviteButton;
    std::shared_ptr<ImageView> check;
    std::shared_ptr<SocialUser> socialUser;
};

} // namespace tessaly
