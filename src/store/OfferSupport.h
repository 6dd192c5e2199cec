#pragma once

#include "shell/popups/NotEnoughGoldSilverPopUp.h"
#include "ui/Geometry.h"

#include <memory>
#include <optional>
#include <string>

namespace tessaly {

class DecorationVO;
class GameModel;
class HOGModel;
class ImageView;
class Label;
class ServerSession;
class UserModel;
class View;
class ViewManager;

// Lookups the crystal and chapter offers share.
struct OfferSupport {
    // The transform the crystal popups take on a phone: moved, then scaled up.
    static constexpr double kPhoneShiftX = 336, kPhoneShiftY = 224, kPhoneScale = 2.39999;

    static bool pad();
    // The player's time crystals (0 without a holding).
    static int crystalCount(ServerSession& server);
    static std::int64_t serverTime(ServerSession& server);
    static std::string uiText(const std::string& key, const std::string& className);
    static std::string missionText(const std::string& key);
    static std::string storyText(const std::string& key);
    static void replaceAll(std::string& text, const std::string& from, const std::string& to);
    static void setText(const std::shared_ptr<Label>& label, const std::string& text);
    // "Scenes/thumbnails/<scene>.jpg", "Buildings/<path>/thumb.png", "Chapters/<story>_background.png";
    // none for a name that is not a plain file name.
    static std::optional<std::string> sceneThumbnail(const std::string& scene);
    static std::optional<std::string> decorationThumbnail(const DecorationVO& decoration);
    static std::optional<std::string> chapterBackground(const std::string& story);
    // Each of these acts through the view manager of the screen asking; nothing without one.
    // Streams the content picture into the view; nothing without a key.
    static void stream(const std::shared_ptr<ViewManager>& views, const std::optional<std::string>& key,
        const std::shared_ptr<ImageView>& view);
    // The gold-shortage popup with the crowns texts ("type" 1).
    static void showGoldShortage(const std::shared_ptr<ViewManager>& views);
    // Covers the popup layer with the busy overlay under the tag, and takes it away again.
    static void addOverlay(const std::shared_ptr<ViewManager>& views, int tag);
    static void removeOverlay(const std::shared_ptr<ViewManager>& views, int tag);
    static void applyPhoneTransform(View& view);
};

} // namespace tessaly
