/*
 * Lets code that needs an edit-mode host run in a test against fixed answers. No state is kept, so
 * calls may come in any order and a setter never changes what a getter reports: both Anubis
 * queries stay false after setSecondAnubisHandled. A derived host overrides the calls it wants to
 * see and inherits the rest.
 */
#pragma once

#include "garden/world/IGardenEditHost.h"

#include <memory>
#include <optional>
#include <string>

namespace tessaly::test {

// Garden edit mode's host with everything beyond the world and its layer answered as off: no
// tutorial, no neighbours, no upgrades, texts as their keys, and every action doing nothing.
// Recording hosts override what they watch.
class NullGardenEditHost : public IGardenEditHost {
public:
    // Main app, system ready and pad are the flags answered true; the remaining yes/no queries
    // answer false.
    bool isMainApp() const override { return true; }
    bool isTutorialMode() const override { return false; }
    bool isSystemReady() const override { return true; }
    bool isBuildingDragged() const override { return false; }
    bool isPad() const override { return true; }
    bool isUpgradeBuildingEnabled() const override { return false; }
    bool timeCrystalChaptersEnabled() const override { return false; }
    int neighbourCount() const override { return 0; }
    Size layoutScreenSize() const override { return { 1024, 768 }; }

    View* tutorialOverlay() const override { return nullptr; }
    void bringHUDsToFront() override { }
    void applyGameFont(View&) override { }
    std::string panelText(int key, const std::string& table) const override
    {
        // Key 7 of table "menu" gives "menu.7", so a test can tell which text was asked for
        // without loading string tables.
        return table + "." + std::to_string(key);
    }
    // No title at all, which a caller can tell apart from an empty one.
    std::optional<std::string> titleOfDecoration(const std::string&) const override { return std::nullopt; }
    void streamToImageView(const std::string&, std::shared_ptr<ImageView>) override { }
    void playSound(const std::string&) override { }

    void refreshQuests() override { }
    void startSelectPanel() override { }
    void showUpgradeBuildingPopUp(std::shared_ptr<MuseumDecorationVO>, std::shared_ptr<DecorationVO>) override { }
    void showBottomHud() override { }
    void hideBottomHud() override { }
    void zoom(float) override { }
    // The pointer is empty, so a test whose code uses the controller has to override this.
    std::shared_ptr<IBuildingGamePlayController> makeGamePlayController(bool) override { return nullptr; }

    bool primaryAnubisStamped() const override { return false; }
    bool primaryAnubisReady() const override { return false; }
    void setSecondAnubisHandled(bool) override { }

    void showConstructionPopover(BuildingView*, View*, int, int) override { }
    void hideConstructionPopover() override { }
    void showStatusPopover(BuildingView*, View*, int, int, int) override { }
    void showWonderStatusPopover(BuildingView*, View*, int, int, int) override { }
    void hideStatusPopover() override { }
};

} // namespace tessaly::test
