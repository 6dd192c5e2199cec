#pragma once

#include "foundation/Value.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tessaly {

class HOGManager;
class MovieClip;
class View;

// The play mode of one scene play as the coordinator drives it (GamePlayInterface and the modes
// built on it; tests put recording modes in its place).
class ScenePlayMode {
public:
    virtual ~ScenePlayMode() = default;

    virtual void initializeView() = 0;
    virtual void updateBottomHud() { }
    virtual void populateHiddenObjects() { }
    // A valid tap: the clip and the point, truncated to whole points.
    virtual void objectFoundInstance(const std::string& name, const std::shared_ptr<MovieClip>& clip, int x, int y) = 0;
    // The save reply's "dataVO".
    virtual void showSceneComplete(const Value& dataVO) { }
    // The mode's settings-menu view, taken away when the scene is left.
    virtual std::shared_ptr<View> settingsMenuView() const { return nullptr; }
    // The progress record the save call sends, framed with mdid, mid and sid.
    virtual Value sceneProgressRecord() { return Value(); }

    // The coordinator that made the mode and drives it (none once it is gone).
    void setCoordinator(std::weak_ptr<HOGManager> coordinator) { m_coordinator = std::move(coordinator); }
    std::shared_ptr<HOGManager> coordinator() const { return m_coordinator.lock(); }

    // The progress record's frame: the coordinator fills these when play starts.
    std::string mdid;
    std::int32_t mid = 0;
    std::int32_t sid = 0;

private:
    std::weak_ptr<HOGManager> m_coordinator;
};

} // namespace tessaly
