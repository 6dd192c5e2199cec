#pragma once

#include "server/ServerCommands.h"
#include "server/actionInterface/ServerCallAction.h"

namespace tessaly {

// The stories start-up job: sends "stories.get_stories" with {"user_id"} and fills the mission
// model from the reply (chapters, offers, chapter lists, blitz missions), lets the game model
// find the next mission to unlock, refreshes the top bar's reputation and schedules the scene
// prefetch. A reply without its stories record fails as a refused call does. A failure the caller
// does not claim shows the loading-failed popup; the action always answers that it handled the
// failure, so the data manager adds nothing.
class HOGLoadStoriesDataAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "HOGLoadStoriesDataAction";
    static constexpr const char* kCommand = commandName(ServerCommand::StoriesGetStories);
    static constexpr int kStartupActionId = 2000;
    static constexpr const char* kNoRecordMessage = "the stories reply carries no stories record";

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;
};

} // namespace tessaly
