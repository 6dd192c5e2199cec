#pragma once

#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace tessaly {

// The game server's commands, one row each, for the game, the local server and the content
// generator alike: what a command is called on the wire, whether it changes what the server keeps,
// whether the local server seeds the player before it answers, and whether the game may send it
// again after a failure that may have reached the server. Constants only: the local server and the
// tools include this header and link nothing of the game.
enum class ServerCommand {
    ServiceMetaGetMetaData,
    ServiceMetaCoreGetMetaData,
    ErrorLogClientError,
    BootstrapLoad,
    UserGetVO,
    UserRegisterDeviceToken,
    UserGetABTestValues,
    StoriesGetStories,
    ShopBuyItems,
    ShopSellItem,
    CreditAppStorePurchase,
    UserUseEnergyCans,
    UserSetGardenInfo,
    UserUpdateTutorialStage,
    UserGetNonPlaceableInventory,
    MuseumGetDecorations,
    MuseumDecorate,
    MuseumUpgradeDecoration,
    MuseumInstantFinishWonder,
    MuseumGetMaterials,
    MuseumUpgradeStage,
    MuseumLoad,
    StartSceneLoad,
    StartSceneLoadBlitz,
    StartSceneCheatLoad,
    StartSceneStart,
    SceneProgressStore,
    SceneProgressEnd,
    SceneProgressAbortScene,
    SceneProgressUpdateHintUsed,
    QuestGetAllAvailableQuests,
    QuestCollect,
    QuestCheatTriggerQuest,
    QuestCheatTriggerQuestV2,
    QuestMockQuestData,
    FriendsGetAllFriends,
    FriendsGetScoresForMission,
    RequestsGet,
    RequestsAccept,
    RequestsIgnore,
    RequestsSend,
    RequestsSendWithPlayId,
    RequestsAskForMaterial,
    ChallengesGet,
    ChallengesSend,
    ChallengesAccept,
    ChallengesDecline,
    UserLikedAGarden,
    UserGetAppFriends,
    UserSetPlayID,
    UserSetNetwork,
    UserCollectReward,
    UserSetSecondaryNetwork,
    UserGetCommunityOnNetwork,
    UserMapSecondarySNUser,
    UserGetAppFriendsOnSecondarySN,
    GiftGetAllGifts,
    GiftSend,
    XPromoGetOffers,
    XPromoClick,
    NewspaperGetNewsPaperData,
    NewspaperUpdateDailyBonusCount,
};

// A change is carried out by the local server only when it is signed, and its state is saved
// before it is answered.
enum class CommandAccess { Read, Change };
// Whether the local server seeds the player from the bootstrap fixture before it answers.
enum class Seeding { None, Player };
// Whether the game may send a command again once its request may have reached the server. By
// default a read may and a change may not; a row says otherwise only where repeating is known to
// be harmless or known not to be.
enum class Resend { ByAccess, Safe, Never };

struct ServerCommandRow {
    ServerCommand command;
    const char* name;
    CommandAccess access;
    Seeding seeding = Seeding::None;
    Resend resend = Resend::ByAccess;
};

// In the enum's order.
inline constexpr ServerCommandRow kServerCommands[] = {
    { ServerCommand::ServiceMetaGetMetaData, "service_meta.get_meta_data", CommandAccess::Read },
    { ServerCommand::ServiceMetaCoreGetMetaData, "service_Meta_Core.get_meta_data", CommandAccess::Read },
    { ServerCommand::ErrorLogClientError, "error.logClientError", CommandAccess::Change },
    { ServerCommand::BootstrapLoad, "bootstrap.load", CommandAccess::Read, Seeding::Player },
    { ServerCommand::UserGetVO, "user.getVO", CommandAccess::Read, Seeding::Player },
    { ServerCommand::UserRegisterDeviceToken, "user.registerDeviceToken", CommandAccess::Change },
    { ServerCommand::UserGetABTestValues, "user.getABTestValues", CommandAccess::Read },
    { ServerCommand::StoriesGetStories, "stories.get_stories", CommandAccess::Read },
    { ServerCommand::ShopBuyItems, "shop.buyItems", CommandAccess::Change, Seeding::Player },
    { ServerCommand::ShopSellItem, "shop.sellItem", CommandAccess::Change, Seeding::Player },
    { ServerCommand::CreditAppStorePurchase, "credit.appStorePurchase", CommandAccess::Change, Seeding::Player },
    { ServerCommand::UserUseEnergyCans, "user.useEnergyCans", CommandAccess::Change, Seeding::Player },
    { ServerCommand::UserSetGardenInfo, "user.setGardenInfo", CommandAccess::Change, Seeding::Player },
    { ServerCommand::UserUpdateTutorialStage, "user.updateTutorialStage", CommandAccess::Change, Seeding::Player },
    { ServerCommand::UserGetNonPlaceableInventory, "user.getNonPlaceableInventory", CommandAccess::Read,
        Seeding::Player },
    { ServerCommand::MuseumGetDecorations, "museum.get_decorations", CommandAccess::Read, Seeding::Player },
    { ServerCommand::MuseumDecorate, "museum.decorate", CommandAccess::Change, Seeding::Player },
    { ServerCommand::MuseumUpgradeDecoration, "museum.upgradeDecoration", CommandAccess::Change, Seeding::Player },
    { ServerCommand::MuseumInstantFinishWonder, "museum.instantFinishWonder", CommandAccess::Change, Seeding::Player },
    { ServerCommand::MuseumGetMaterials, "museum.get_materials", CommandAccess::Read },
    { ServerCommand::MuseumUpgradeStage, "museum.upgradeStage", CommandAccess::Change, Seeding::Player },
    // A neighbour's garden.
    { ServerCommand::MuseumLoad, "museum.load", CommandAccess::Read },
    { ServerCommand::StartSceneLoad, "start_scene.load", CommandAccess::Read },
    // The server notes whose blitz round is loaded (the neighbour who owns the play its start
    // begins); noting the same load twice is harmless, so the game loads again after a failure.
    { ServerCommand::StartSceneLoadBlitz, "start_scene.loadblitz", CommandAccess::Change, Seeding::None, Resend::Safe },
    { ServerCommand::StartSceneCheatLoad, "start_scene.cheat_load", CommandAccess::Read },
    { ServerCommand::StartSceneStart, "start_scene.start", CommandAccess::Change },
    { ServerCommand::SceneProgressStore, "scene_progress.store", CommandAccess::Change },
    { ServerCommand::SceneProgressEnd, "scene_progress.end", CommandAccess::Change },
    { ServerCommand::SceneProgressAbortScene, "scene_progress.abortScene", CommandAccess::Change },
    { ServerCommand::SceneProgressUpdateHintUsed, "scene_progress.updateHintUsed", CommandAccess::Change },
    { ServerCommand::QuestGetAllAvailableQuests, "quest.getAllAvailableQuests", CommandAccess::Read, Seeding::Player },
    { ServerCommand::QuestCollect, "quest.collect", CommandAccess::Change, Seeding::Player },
    // The developer cheats start quests on the server.
    { ServerCommand::QuestCheatTriggerQuest, "quest.cheatTriggerQuest", CommandAccess::Change },
    { ServerCommand::QuestCheatTriggerQuestV2, "quest.cheatTriggerQuestV2", CommandAccess::Change },
    { ServerCommand::QuestMockQuestData, "quest.mockQuestData", CommandAccess::Change },
    { ServerCommand::FriendsGetAllFriends, "friends.getAllFriends", CommandAccess::Read },
    { ServerCommand::FriendsGetScoresForMission, "friends.getScoresForMission", CommandAccess::Read },
    { ServerCommand::RequestsGet, "requests.get", CommandAccess::Read },
    { ServerCommand::RequestsAccept, "requests.accept", CommandAccess::Change },
    { ServerCommand::RequestsIgnore, "requests.ignore", CommandAccess::Change },
    { ServerCommand::RequestsSend, "requests.send", CommandAccess::Change },
    { ServerCommand::RequestsSendWithPlayId, "requests.sendWithPlayId", CommandAccess::Change },
    { ServerCommand::RequestsAskForMaterial, "requests.askForMaterial", CommandAccess::Change },
    { ServerCommand::ChallengesGet, "challenges.get", CommandAccess::Read },
    { ServerCommand::ChallengesSend, "challenges.send", CommandAccess::Change },
    { ServerCommand::ChallengesAccept, "challenges.accept", CommandAccess::Change },
    { ServerCommand::ChallengesDecline, "challenges.decline", CommandAccess::Change },
    { ServerCommand::UserLikedAGarden, "user.likedAGarden", CommandAccess::Change },
    { ServerCommand::UserGetAppFriends, "user.getAppFriends", CommandAccess::Read },
    { ServerCommand::UserSetPlayID, "user.setPlayID", CommandAccess::Change },
    { ServerCommand::UserSetNetwork, "user.setNetwork", CommandAccess::Change },
    { ServerCommand::UserCollectReward, "user.collectReward", CommandAccess::Change },
    { ServerCommand::UserSetSecondaryNetwork, "user.setSecondaryNetwork", CommandAccess::Change },
    { ServerCommand::UserGetCommunityOnNetwork, "user.getCommunityOnNetwork", CommandAccess::Read },
    // Keeps the Facebook account among the player's further networks.
    { ServerCommand::UserMapSecondarySNUser, "user.mapSecondarySNUser", CommandAccess::Change },
    { ServerCommand::UserGetAppFriendsOnSecondarySN, "user.getAppFriendsOnSecondarySN", CommandAccess::Read },
    { ServerCommand::GiftGetAllGifts, "gift.getAllGifts", CommandAccess::Read },
    { ServerCommand::GiftSend, "gift.send", CommandAccess::Change },
    { ServerCommand::XPromoGetOffers, "xpromo.getOffers", CommandAccess::Read },
    { ServerCommand::XPromoClick, "xpromo.click", CommandAccess::Change },
    { ServerCommand::NewspaperGetNewsPaperData, "newspaper.getNewsPaperData", CommandAccess::Read },
    { ServerCommand::NewspaperUpdateDailyBonusCount, "newspaper.updateDailyBonusCount", CommandAccess::Change,
        Seeding::Player },
};

constexpr bool serverCommandsInOrder()
{
    for (std::size_t i = 0; i < std::size(kServerCommands); ++i)
        if (static_cast<std::size_t>(kServerCommands[i].command) != i)
            return false;
    return true;
}
static_assert(serverCommandsInOrder(), "kServerCommands holds the commands' rows in the enum's order");

// A command's row. An enumerator without one (added after the last row) stops the build where it
// is named in a constant, such as an action's kCommand, and the program where it is looked up.
constexpr const ServerCommandRow& commandRow(ServerCommand command)
{
    const auto index = static_cast<std::size_t>(command);
    if (index >= std::size(kServerCommands))
        std::abort();
    return kServerCommands[index];
}

// The name a command is sent as.
constexpr const char* commandName(ServerCommand command)
{
    return commandRow(command).name;
}

// The command a wire name names; none for a name the table lacks.
constexpr std::optional<ServerCommand> commandNamed(std::string_view name)
{
    for (const ServerCommandRow& row : kServerCommands)
        if (name == row.name)
            return row.command;
    return std::nullopt;
}

constexpr bool isChange(ServerCommand command)
{
    return commandRow(command).access == CommandAccess::Change;
}

constexpr bool seedsPlayerFirst(ServerCommand command)
{
    return commandRow(command).seeding == Seeding::Player;
}

// Whether the game may send the command again after a failure that may have reached the server.
constexpr bool isSafeToResend(ServerCommand command)
{
    const ServerCommandRow& row = commandRow(command);
    return row.resend == Resend::ByAccess ? row.access == CommandAccess::Read : row.resend == Resend::Safe;
}

} // namespace tessaly
