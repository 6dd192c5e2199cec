#pragma once

#include "hog/play/ScenePlayMode.h"

#include <vector>

namespace tessaly {

// Stands in for the four play modes until they land: puts both bars into the scene layer, lists
// the sought items with their titles in the slots, lets their clips be hit, and records every tap
// it is handed.
class TapRecorderPlayMode : public ScenePlayMode {
public:
    struct Tap {
        std::string clipName;
        int x = 0;
        int y = 0;
    };

    explicit TapRecorderPlayMode(int mode);

    void initializeView() override;
    void updateBottomHud() override;
    void objectFoundInstance(const std::string& name, const std::shared_ptr<MovieClip>& clip, int x, int y) override;
    void showSceneComplete(const Value& dataVO) override { completions.push_back(dataVO); }

    int mode() const { return m_mode; }
    std::vector<Tap> taps;
    std::vector<Value> completions;

private:
    int m_mode;
};

} // namespace tessaly
