#pragma once

#include "shell/BasePanel.h"

#include <memory>
#include <string>

namespace tessaly {

class Button;
class ImageView;
class Label;

// The banner over a neighbour's garden: the neighbour's name, level and likes, the like button
// (only while a like is allowed) and the Blitz mark. The like button asks the social manager.
class VisitFriendsGardenController : public BasePanel {
public:
    static constexpr const char* kLayoutName = "VisitFriendsGarden";

    VisitFriendsGardenController();
    bool init() override;

    // Name hidden for the user id "0"'s blank name.
    void updateName(const std::string& name, int level, int likes, bool likeAllowed);
    void setLikes(int likes);
    void hideLikeButton();
    void setBlitzMarkVisible(bool visible);
    void hideBlitzExclamation() { setBlitzMarkVisible(false); }
    // Takes the banner off the garden.
    void cleanup();

    std::shared_ptr<Label> displayNameLabel, levelLabel, likesLabel;
    std::shared_ptr<Button> likeButton, exclamation;
    std::shared_ptr<ImageView> nbrPhoto;
};

} // namespace tessaly
