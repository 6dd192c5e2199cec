/*
 * Declares a start-up helper that turns each load into a job for its own runner and only records
 * requests to start or abort a scene. The callers pass a report with each load, and the runner
 * gets it together with the action's name and id. The recorded requests can be read back in the
 * order they came.
 */
#pragma once

#include "hog/scene/IHOGStartup.h"
#include "server/boot/HOGLoadBootstrapDataAction.h"
#include "server/boot/StartupJobRunner.h"
#include "server/missions/HOGLoadStoriesDataAction.h"
#include "server/modelInterface/HOGGetDecorationTextManager.h"
#include "server/vo/IABTestVO.h"
#include "shell/SharedNames.h"

#include <memory>
#include <vector>

namespace tessaly {

// The least the start-up needs of this subsystem when the coordinator is not joined: each load is
// the action that sends the named command, and its completion reports the job done.
class HOGStartup : public IHOGStartup {
public:
    // Names and ids are taken from the action classes where these define them, so a change there
    // reaches the jobs as well.
    static constexpr const char* kBootstrapAction = HOGLoadBootstrapDataAction::kClassName;
    static constexpr int kBootstrapActionId = HOGLoadBootstrapDataAction::kStartupActionId;
    static constexpr const char* kDecorationTextsAction = HOGGetDecorationTextManager::kClassName;
    static constexpr int kDecorationTextsActionId = HOGGetDecorationTextManager::kStartupActionId;
    static constexpr const char* kStoriesAction = HOGLoadStoriesDataAction::kClassName;
    static constexpr int kStoriesActionId = HOGLoadStoriesDataAction::kStartupActionId;
    // These three ids are fixed here. Each load needs an id of its own, since jobs are handed to
    // the runner by id.
    static constexpr int kISOLoadDecorationDataActionId = 1005;
    static constexpr int kRequestsGetActionId = 1007;
    static constexpr int kABTestDataLoadActionId = 1009;

    void loadBootstrapData(StartupDone done) override;
    void loadDecorationTextManager(StartupDone done) override;
    void loadStoriesData(StartupDone done) override;
    void loadDecorationData(StartupDone done) override;
    void loadRequestsData(StartupDone done) override;
    void loadABTestData(StartupDone done) override;
    void startHOGScene(const Value& scene) override;
    void abortFromScene(const Value& mid) override;
    const std::vector<Value>& startedScenes() const { return m_started; }
    const std::vector<Value>& abortedScenes() const { return m_aborted; }

    const std::shared_ptr<StartupJobRunner>& runner() const { return m_runner; }

private:
    // Created together with the object, so the loads use it without a null test.
    std::shared_ptr<StartupJobRunner> m_runner = std::make_shared<StartupJobRunner>();
    std::vector<Value> m_started;
    std::vector<Value> m_aborted;
};

} // namespace tessaly
