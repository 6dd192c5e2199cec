#pragma once

#include "foundation/Value.h"
#include "server/vo/GameRulesVO.h"
#include "shell/SharedNames.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tessaly {

class ServerSession;

class GameModel;
class HOGManager;
class HOGModel;
class ImageView;
class Label;
class MissionVO;
class UserModel;
class View;

// Small lookups the selection, tiles, lock popups and result panel share.
struct SceneSelectHelpers {
    static constexpr const char* kThumbnailFolder = "Scenes/thumbnails/";

    static bool chinese();
    // The tutorial's scene is being played by the coordinator (none: no play).
    static bool tutorial(const std::shared_ptr<HOGManager>& coordinator);
    static void playSound(const std::string& sound);
    static void replaceAll(std::string& text, const std::string& from, const std::string& to);
    static std::int32_t toInt(const std::optional<std::string>& text);
    static std::int32_t toInt(const Value& value);
    static void setText(const std::shared_ptr<Label>& label, const std::string& text);
    static void setHidden(const std::shared_ptr<View>& view, bool hidden);
    // The scene's name; empty when the mission has no scene record.
    static std::string sceneName(const MissionVO& mission);
    static std::string sceneURL(const MissionVO& mission);
    // "Scenes/thumbnails/<name>.jpg"; none for a name that is empty or not a plain file name.
    static std::optional<std::string> thumbnailKey(const std::string& scene);
    // Streams the key into the view through the shell; false when there is nothing to stream.
    static bool streamImage(const std::optional<std::string>& key, const std::shared_ptr<ImageView>& view);
    static std::string uiText(const std::string& key, const std::string& className);
    static std::string missionText(const std::string& key);
    static void postTutorialStep(int step, int mode);
    // {"sceneName", "mid", "sceneURL"} for the coordinator's scene start.
    static Value sceneStartRecord(const MissionVO& mission);
    // Off the iPad, where the scene is shown at 0.417 of its size, a result box stands in the middle
    // of its panel drawn `scale` times its size (less where the panel could not hold it), so its
    // texts are readable on the phone; the iPad keeps the box as laid out.
    static constexpr double kResultMargin = 8;
    static void enlargeResultBoxOnPhone(View& box, const View& panel, double scale);
};

} // namespace tessaly
