/*
 * Sets up process-wide state so that a test can open the social popup and inspect what it did. The
 * constructor saves the device settings and resource folders, registers the popup classes, then
 * creates the manager and empties the logs. Tests build data with the static helpers, pass it to
 * the opening helper and read the recorded sounds, popups and started actions. The destructor
 * closes the popup and puts the saved settings and folders back.
 */
#pragma once

#include "SocialManagerFixture.h"
#include "server/modelInterface/ProgramSettings.h"
#include "shell/SharedNames.h"
#include "social/SocialPopUp.h"
#include "ui/ResourcePaths.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly::test {

// The social manager's fixture with the real social popup on a phone (or an iPad), the layouts
// of the resources, the player's energy and the sounds played.
class SocialPopUpFixture : public SocialManagerFixture {
protected:
    SocialPopUpFixture()
    {
        // Taken before the setters below, so the destructor restores the values from before this
        // test.
        m_settings = ProgramSettings::snapshot();
        ProgramSettings::setIsPadDevice(false);
        ProgramSettings::setIsLowResolutionPhone(false);
        m_folders = ResourcePaths::folders();
        ResourcePaths::addFolder(TESSALY_RESOURCES_DIR);
        auto views = ViewManager::sharedInstance();
        views->registerPopupClass(SocialPopUp::kClassName, [] { return std::make_shared<SocialPopUp>(); });
        views->registerPopupClass(names::kNotEnoughEnergyPopUp,
            [this] { return std::make_shared<LoggedPanel>(popups, names::kNotEnoughEnergyPopUp); });
        ViewManager::Hooks hooks;
        hooks.playSound = [this](const std::string& sound) { sounds.push_back(sound); };
        views->setHooks(hooks);
        SocialPopUp::setShowNeighborTabArrow(false);
        manager();
        // Creating the manager can itself start actions, so both logs are emptied after it; a
        // test's own first action is then started[0].
        started.clear();
        popups.clear();
        if (auto user = UserModel::shared()) {
            user->setEnergy(20);
            user->setXp(0);
        }
    }
    ~SocialPopUpFixture() override
    {
        // Closed first, while the test's folders and device settings still apply and the base
        // fixture still exists.
        ViewManager::sharedInstance()->closePopup(SocialPopUp::kClassName);
        ResourcePaths::setFolders(m_folders);
        ProgramSettings::restore(m_settings);
        SocialPopUp::setShowNeighborTabArrow(false);
    }

    std::shared_ptr<SocialPopUp> open(const Value& data)
    {
        // Null when the view shown is not a SocialPopUp.
        return std::dynamic_pointer_cast<SocialPopUp>(
            ViewManager::sharedInstance()->showPopup(SocialPopUp::kClassName, nullptr, data));
    }
    static Value tab(int mask) { return Value::dictionary({ { "index", Value::integer(mask) } }); }
    std::shared_ptr<SocialPopUp> openPopUp() const
    {
        return std::dynamic_pointer_cast<SocialPopUp>(
            ViewManager::sharedInstance()->getPopupIfOpen(SocialPopUp::kClassName));
    }
    // A request of the inbox as the inbox load keeps it.
    static Value inboxRequest(int id, Value extra = Value::dictionary())
    {
        // An extra that is not keyed counts as empty. Its request_id is overwritten, but a sender
        // it brings is kept; otherwise id 3 gives uid "20003", "Garden3" and "TS3".
        Value r = extra.isKeyed() ? extra : Value::dictionary();
        r.set("request_id", Value::integer(id));
        if (r["sender"].isNullish())
            r.set("sender",
                Value::dictionary(
                    { { "uid", "2000" + std::to_string(id) }, { "garden_name", "Garden" + std::to_string(id) },
                        { "play_id", "TS" + std::to_string(id) }, { "xp", "0" } }));
        return r;
    }

    std::vector<std::string> sounds;

private:
    ProgramSettings::Snapshot m_settings;
    std::vector<std::filesystem::path> m_folders;
};

} // namespace tessaly::test
