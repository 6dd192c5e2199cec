#pragma once

#include "server/ServerCommands.h"
#include "server/actionInterface/ServerCallAction.h"
#include "server/assets/callback_proxy.h"

#include <memory>
#include <string>

namespace tessaly {

class IResourceStream;

// Loads the scene record of a mission ({"uid", "mid"} to "start_scene.load", the blitz or the
// developer cheat command), fills the scene model, then fetches the scene's item-text file; the
// action completes when that file has arrived, whatever its content. A failure (the record call,
// a reply without a record, the text fetch) ends the action failed; unless the caller claims it,
// the loading-failed popup says so.
class HOGLoadSceneDataAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "HOGLoadSceneDataAction";
    static constexpr int kActionId = 1001;
    static constexpr const char* kLoadCommand = commandName(ServerCommand::StartSceneLoad);
    static constexpr const char* kBlitzCommand = commandName(ServerCommand::StartSceneLoadBlitz);
    static constexpr const char* kCheatCommand = commandName(ServerCommand::StartSceneCheatLoad);
    static constexpr const char* kItemTextFormat = "xml/{}text_manager_items_{}.xml";

    HOGLoadSceneDataAction();
    ~HOGLoadSceneDataAction() override;

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;

    // The command for the developer switch and the mode; the cheat command only in developer builds.
    static const char* commandFor(bool sceneCheatEnabled, int gamePlayMode);
    // Whether this build has the cheat command (developer builds only).
    static bool cheatCommandBuilt();
    // "xml/<language folder>text_manager_items_<scene>.xml".
    static std::string itemTextPath(const std::string& languageFolder, const std::string& sceneName);

    const std::string& sceneName() const { return m_sceneName; }

private:
    void itemTextArrived(const std::string& resourceId, const std::uint8_t* bytes, std::size_t size);
    void itemTextFailed(const std::string& resourceId, const std::uint8_t* bytes, std::size_t size);
    void showLoadingFailed(const char* why);

    std::string m_sceneName;
    std::string m_itemTextKey;
    std::shared_ptr<IResourceStream> m_stream;
    callback_proxy<HOGLoadSceneDataAction> m_textSuccess;
    callback_proxy<HOGLoadSceneDataAction> m_textFailure;
};

} // namespace tessaly
