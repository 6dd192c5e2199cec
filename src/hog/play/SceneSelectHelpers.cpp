/*
 * Gives the scene selection panels their shared conversions, null-tolerant view setters, text and
 * scene lookups, and the phone layout of the result box. The functions keep no state of their own;
 * sounds and image streams go through the hooks of the shared ViewManager, which may be unset.
 * Missing input mostly turns into a plain fallback, such as 0, empty text or the key itself, so
 * callers need few checks.
 */
#include "hog/play/SceneSelectHelpers.h"

#include "foundation/NotificationCenter.h"
#include "hog/scene/HOGManager.h"
#include "server/ProgramRegion.h"
#include "server/ServerSession.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/player/UserModel.h"
#include "server/texts/UITextManager.h"
#include "server/vo/MissionVO.h"
#include "server/vo/SceneVO.h"
#include "shell/ViewManager.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

#include <algorithm>

#include <charconv>

namespace tessaly {

bool SceneSelectHelpers::chinese()
{
    return ProgramRegion::languageFolder() == GameRulesVO::kChineseSimplifiedFolder;
}

bool SceneSelectHelpers::tutorial(const std::shared_ptr<HOGManager>& coordinator)
{
    return coordinator && coordinator->isTutorial();
}

void SceneSelectHelpers::playSound(const std::string& sound)
{
    // An unset hook makes this a silent no-op.
    if (const auto& play = ViewManager::sharedInstance()->hooks().playSound)
        play(sound);
}

void SceneSelectHelpers::replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // An empty pattern matches at every position, so the loop below would never end.
    if (from.empty())
        return;
    // The search resumes behind the inserted text, so a replacement that contains the pattern is
    // not replaced again: "a" to "aa" turns "aba" into "aabaa".
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::int32_t SceneSelectHelpers::toInt(const std::optional<std::string>& text)
{
    if (!text)
        return 0;
    std::int32_t value = 0;
    const char* begin = text->data();
    // std::from_chars does not skip blanks itself, so leading spaces are stepped over here. It
    // stops at the first character that is no digit: " 12abc" gives 12. Text without a leading
    // number, or a number beyond 32 bits, leaves the 0 set above.
    while (begin != text->data() + text->size() && *begin == ' ')
        ++begin;
    std::from_chars(begin, text->data() + text->size(), value);
    return value;
}

std::int32_t SceneSelectHelpers::toInt(const Value& value)
{
    if (value.isString())
        return toInt(std::optional<std::string>(value.asString()));
    if (value.isNumber())
        return static_cast<std::int32_t>(value.asInt());
    return 0;
}

void SceneSelectHelpers::setText(const std::shared_ptr<Label>& label, const std::string& text)
{
    if (label)
        label->setText(text);
}

void SceneSelectHelpers::setHidden(const std::shared_ptr<View>& view, bool hidden)
{
    if (view)
        view->setHidden(hidden);
}

std::string SceneSelectHelpers::sceneName(const MissionVO& mission)
{
    auto scene = mission.sceneRecord();
    return scene && scene->name ? *scene->name : std::string();
}

std::string SceneSelectHelpers::sceneURL(const MissionVO& mission)
{
    auto scene = mission.sceneRecord();
    return scene && scene->background_path ? *scene->background_path : std::string();
}

// The test for ".." refuses it anywhere in the name, so "a..b" gets no key either.
std::optional<std::string> SceneSelectHelpers::thumbnailKey(const std::string& scene)
{
    // The name comes from the server: it must stay a plain file name inside the thumbnail folder.
    if (scene.empty() || scene.find('/') != std::string::npos || scene.find('\\') != std::string::npos
        || scene.find("..") != std::string::npos)
        return std::nullopt;
    return std::string(kThumbnailFolder) + scene + ".jpg";
}

bool SceneSelectHelpers::streamImage(const std::optional<std::string>& key, const std::shared_ptr<ImageView>& view)
{
    const auto& stream = ViewManager::sharedInstance()->hooks().streamToImageView;
    if (!key || !view || !stream)
        return false;
    // True means only that the request was handed to the hook, not that an image has arrived.
    stream(*key, view);
    return true;
}

std::string SceneSelectHelpers::uiText(const std::string& key, const std::string& className)
{
    // A text that is not found shows as its own key, so a label is not left blank by a missing
    // entry.
    return UITextManager::getUITextByKey(key, className).value_or(key);
}

std::string SceneSelectHelpers::missionText(const std::string& key)
{
    return UITextManager::getMissionTextByKey(key).value_or(key);
}

void SceneSelectHelpers::postTutorialStep(int step, int mode)
{
    NotificationCenter::defaultCenter().post(names::kTutorialStepNotification, nullptr,
        Value::dictionary({ { names::kTutorialStepKey, step }, { names::kStepModeKey, mode } }));
}

Value SceneSelectHelpers::sceneStartRecord(const MissionVO& mission)
{
    // All three keys are present even when the mission lacks the data; the values are then empty
    // text.
    return Value::dictionary({ { "sceneName", Value(sceneName(mission)) }, { "mid", Value(mission.mid.value_or("")) },
        { "sceneURL", Value(sceneURL(mission)) } });
}

void SceneSelectHelpers::enlargeResultBoxOnPhone(View& box, const View& panel, double scale)
{
    if (ProgramSettings::isPadDevice())
        return;
    const Size own = box.bounds().size;
    const Size room = panel.bounds().size;
    // Both sizes are divisors below, so a box not yet laid out is left alone.
    if (own.width <= 0 || own.height <= 0)
        return;
    // The smallest of the three factors wins. With scale 2, a 300 by 200 box and a 480 by 320
    // panel, the width allows 464 / 300 = 1.55 and the height 304 / 200 = 1.52, so the box is
    // drawn 456 by 304 and keeps the margin of 8 above and below.
    const double fits = std::min(
        { scale, (room.width - 2 * kResultMargin) / own.width, (room.height - 2 * kResultMargin) / own.height });
    // Set from a fresh transform rather than multiplied onto the box's current one.
    box.setTransform(AffineTransform().scaled(fits, fits));
    // The centre is given in the panel's own measures, so the box has to be a direct child of the
    // panel to land in its middle.
    box.setCenter({ room.width / 2, room.height / 2 });
}

} // namespace tessaly
