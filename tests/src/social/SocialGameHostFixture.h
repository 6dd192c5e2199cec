/*
 * Stands in for the rest of the game by appending one text entry per call to a single log, which a
 * test compares with the calls it expects, order included.
 */
#pragma once

#include "SocialManagerFixture.h"
#include "social/ISocialGameHost.h"

#include <string>
#include <vector>

namespace tessaly::test {

// Records what the social features ask of the rest of the game, in order.
class RecordingGameHost : public ISocialGameHost {
public:
    void hideHOGScene() override { log.push_back("hideHOGScene"); }
    // The entry is the name, a space and the scene's describe() text, so an expected entry is best
    // built from an equal Value.
    void startHOGScene(const Value& scene) override { log.push_back("startHOGScene " + scene.describe()); }
    void startHOGBlitzScene(const Value& scene) override { log.push_back("startHOGBlitzScene " + scene.describe()); }
    void startSelectPanel() override { log.push_back("startSelectPanel"); }
    void closeBuildMenu() override { log.push_back("closeBuildMenu"); }
    // The entry is shorter than the method name: expect "cacheGardenImage".
    void cacheGardenImageIfNeeded() override { log.push_back("cacheGardenImage"); }
    void showUserBuilding() override { log.push_back("showUserBuilding"); }
    void showBottomHud() override { log.push_back("showBottomHud"); }
    void showBackButton() override { log.push_back("showBackButton"); }
    void setGardenNamePartsVisible(bool v) override { log.push_back(v ? "nameParts on" : "nameParts off"); }
    void setQuestIconsVisible(bool v) override { log.push_back(v ? "questIcons on" : "questIcons off"); }
    void updateReputationGain() override { log.push_back("updateReputationGain"); }
    // Nothing here clears the log, so entries add up over the host's life.
    std::vector<std::string> log;
};

} // namespace tessaly::test
