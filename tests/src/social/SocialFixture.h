/*
 * Puts the state that social code reads from shared places into a known condition for one test and
 * restores it afterwards. The constructor fills a model registry, gives it to a server session,
 * sets the game rules, clears the user pool and adds a folder of generated pictures to the
 * resource search; the destructor undoes the folders, the pool and the session. Static helpers
 * build the game-side and network-side users that a test feeds in.
 */
#pragma once

#include "foundation/StringUtils.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/vo/BaseUserVO.h"
#include "server/vo/GameRulesVO.h"
#include "social/SocialRegistration.h"
#include "social/SocialStartup.h"
#include "social/SocialUser.h"
#include "social/UserPool.h"
#include "social/network/KIVUser.h"
#include "src/social/network/KIVFixture.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"
#include "ui/ResourcePaths.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::test {

// A fresh facade with scriptable providers, a model registry with the game model (rules with
// every badge allowed) and the friend model, an empty user pool, and the avatar pictures.
class SocialFixture : public KIVFixture {
protected:
    SocialFixture()
    {
        auto fresh = std::make_shared<ModelManager>();
        registerServerModels(*fresh);
        registerSocialModels(*fresh);
        m_serverSession.emplace(ServerSession::Parts { .models = fresh });
        game = fresh->getModelAs<GameModel>(GameModel::kClassName);
        rules = std::make_shared<GameRulesVO>();
        rules->isFacebookIconAllowed = rules->isOpenFeintIconAllowed = rules->isGameCenterIconAllowed = true;
        game->setTheGameRules(rules);
        UserPool::install(nullptr);
        // Saved before the picture folder is added, so restoring this list in the destructor drops
        // that folder again.
        m_previousFolders = ResourcePaths::folders();
        // The process id keeps test processes that run side by side apart: process 4321 uses
        // social-pictures-4321.
        m_pictures = std::filesystem::temp_directory_path() / ("social-pictures-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_pictures);
        // One blank 2 by 2 picture, encoded once, serves for all the names below.
        auto dot = Image::draw({ 2, 2 }, 1, [](GraphicsContext&) {});
        const auto png = dot->pngData();
        for (const char* name : { "icon_border.png", "icon_border_selected.png", "icon_border_iphone.png",
                 "icon_border_selected_iphone.png", "avatar64x64_3.png", "default_user.png", "img_facebook.png",
                 "img_openfeint.png", "img_gamecenter.png" })
            std::ofstream(m_pictures / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
        ResourcePaths::addFolder(m_pictures);
    }
    ~SocialFixture() override
    {
        ResourcePaths::setFolders(m_previousFolders);
        // With an error code, a failed removal is reported instead of thrown, and an exception
        // leaving a destructor would end the test run.
        std::error_code ec;
        std::filesystem::remove_all(m_pictures, ec);
        UserPool::install(nullptr);
        m_serverSession.reset();
    }

    // A null argument leaves that field at its default, while an empty string is assigned. Passing
    // null for id alone gives a user with garden "Bamboo" and play ID "TS1" whose sn_id was never
    // set.
    static std::shared_ptr<BaseUserVO> gameUser(const char* uid, const char* type, const char* id,
        Value secondaries = Value(), const char* garden = "Bamboo", const char* playId = "TS1")
    {
        auto user = std::make_shared<BaseUserVO>();
        if (uid)
            user->userId = uid;
        if (type)
            user->sn_type = type;
        if (id)
            user->sn_id = id;
        if (garden)
            user->garden_name = garden;
        if (playId)
            user->playId = playId;
        user->secondary_networks = std::move(secondaries);
        return user;
    }
    static Value mapping(const char* type, const char* id)
    {
        return Value::dictionary({ { "sn_type", type }, { "sn_id", id } });
    }
    // Unlike gameUser, this assigns its strings unchecked, so pass "" and not null. The bit names
    // one provider: networkUser(1, "f1") is the user whose invite key becomes "u1_1_f1_date".
    static std::shared_ptr<KIVUser> networkUser(int bit, const char* id, const char* first = "", const char* last = "")
    {
        auto user = std::make_shared<KIVUser>();
        user->associatedProvider = bit;
        user->userID = id;
        user->firstName = first;
        user->lastName = last;
        return user;
    }
    static std::shared_ptr<UserPool> pool() { return UserPool::sharedInstance(); }

    std::shared_ptr<GameModel> game;
    std::shared_ptr<GameRulesVO> rules;
    // The fresh model registry, and what a derived fixture adds, as the shared ones.
    std::optional<ServerSession> m_serverSession;

private:
    std::vector<std::filesystem::path> m_previousFolders;
    std::filesystem::path m_pictures;
};

} // namespace tessaly::test
