#pragma once

#include "server/ServerCommands.h"
#include "server/actionInterface/ServerCallAction.h"

#include <string>

namespace tessaly {

// "start_scene.start" with [mission id, scene id] from the parameters "mission_id" and "scene_id".
class HOGStartSceneAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "HOGStartSceneAction";
    static constexpr int kActionId = 1006;
    static constexpr const char* kCommand = commandName(ServerCommand::StartSceneStart);

    struct Args {
        std::string sceneId {};
        std::string missionId {};
    };
    HOGStartSceneAction() = default;
    explicit HOGStartSceneAction(const Args& args);
    void execute() override;
    // A time-crystal scene's start answers the crystals left ("payload" {"nonplaceable_inventory"}):
    // the game's holdings take them before the play begins.
    void serviceCallSuccess(const Value& reply) override;
};

// "friends.getScoresForMission" {"mid": the current mission's id}; takes no parameters.
class GetMissionScoreAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "GetMissionScoreAction";
    static constexpr int kActionId = 2003;
    static constexpr const char* kCommand = commandName(ServerCommand::FriendsGetScoresForMission);
    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;
};

// "scene_progress.abortScene" {"mid": the parameter "mid" as decimal text}; the reply is not read.
class AbortSceneAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "AbortSceneAction";
    static constexpr int kActionId = 1008;
    static constexpr const char* kCommand = commandName(ServerCommand::SceneProgressAbortScene);

    struct Args {
        std::string mid {};
    };
    AbortSceneAction() = default;
    explicit AbortSceneAction(const Args& args);
    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
};

} // namespace tessaly
