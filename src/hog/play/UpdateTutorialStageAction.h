#pragma once

#include "server/actionInterface/ServerCallAction.h"

namespace tessaly {

// "user.updateTutorialStage" [stage] from the parameter "stage"; the least form the result panel
// needs until the tutorial's own action lands. The reply is not read.
class UpdateTutorialStageAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "UpdateTutorialStageAction";
    static constexpr const char* kCommand = "user.updateTutorialStage";
    void execute() override;
};

} // namespace tessaly
