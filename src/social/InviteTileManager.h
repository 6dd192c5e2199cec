#pragma once

#include "foundation/MemberList.h"

#include "foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace tessaly {

class KIVUser;
class LiveInviteTileController;
class ServerSession;
class ViewManager;

// The rotating invite tile on the garden screen: decides whether the tile shows, when its content
// changes (every refresh period of the rules) and what comes next, in the order friend invitation,
// contact invitation, another game, network login. It keeps the keys of the people not yet
// invited and draws one at random. One instance for each game session (SocialSession), made with
// it. Main thread.
class InviteTileManager {
public:
    // Tile kinds (a record's "type").
    static constexpr int kLoginTile = 0;
    static constexpr int kSocialInviteTile = 1;
    static constexpr int kContactsInviteTile = 2;
    static constexpr int kCrossPromoTile = 3;

    static constexpr int kNormalMode = 8;
    static constexpr const char* kTexts = "LiveTile";

    // What the manager reads of the game and the world; the composition root joins the game's own.
    // An empty clock reads the main loop, an empty draw the seeded engine; with an empty tutorial,
    // mode or drawer hook the tile is not shown (nothing tells it the garden is idle).
    struct Hooks {
        // Seconds since 1970.
        std::function<double()> now;
        // A uniformly drawn index below the count (the count is never 0).
        std::function<std::size_t(std::size_t count)> drawIndex;
        std::function<bool()> isTutorialMode;
        std::function<int()> currentMode;
        std::function<bool()> isBuildingDrawerVisible;

        // Every member, by name: list a new member here too (the composition test checks that the
        // game joins it, and that none is missing from this list).
        void listMembers(MemberList& list) const
        {
            list.required("now", now);
            // Empty: the standard library's generator.
            list.optional("drawIndex", drawIndex);
            list.required("isTutorialMode", isTutorialMode);
            list.required("currentMode", currentMode);
            list.required("isBuildingDrawerVisible", isBuildingDrawerVisible);
        }
    };

    static std::shared_ptr<InviteTileManager> sharedInstance();
    // The manager when one was made, without making one.
    static std::shared_ptr<InviteTileManager> existingInstance();

    // The tile reads the player and the neighbours through the game's server session; the live
    // tile stands on the view manager's garden layer.
    InviteTileManager(std::weak_ptr<ServerSession> server, std::weak_ptr<ViewManager> views);
    ~InviteTileManager();
    InviteTileManager(const InviteTileManager&) = delete;
    InviteTileManager& operator=(const InviteTileManager&) = delete;

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    const Hooks& hooks() const { return m_hooks; }
    // Draws come from a fresh engine of this seed.
    void seedDraws(std::uint32_t seed) { m_engine.seed(seed); }

    // The start-up's last phase.
    void loadData();
    // One update: the visibility checks, then a content change when the period has passed (at
    // once when forced). Called every frame, after a garden switch and after every tap.
    void updateLiveTileUIForced(bool forced);
    // Advances the current kind's own rotation and builds its record; none when the kind has
    // nothing to show.
    Value getUpdatedTileData();
    // The next change comes after half a period.
    void setLiveTileTimeOut();
    void setliveTileVisibility(bool hidden);
    std::shared_ptr<KIVUser> getNonInvitedKIVUser();
    std::shared_ptr<KIVUser> getNonInvitedContacts();

    // The tile made by the first visible update; none before.
    const std::shared_ptr<LiveInviteTileController>& liveTile() const { return m_liveTile; }
    // Other screens show a login tile at once this way (the record's type set to "0").
    void updateTile(const Value& data);

    void setCurrentTileType(int type) { currentTileType = type; }
    int getCurrentTileType() const { return currentTileType; }

    int currentTileType = kLoginTile;
    int currentSocialLoginIndex = 0;
    int currentCorssPromoIndex = 0;
    double lastTime = 0;
    int counter = -1;
    bool isDataLoaded = false;
    std::vector<std::string> toDisplaySocialKeys;
    std::vector<std::string> toDisplayContactKeys;

    std::size_t lastSocialUsersMarker() const { return m_lastSocialUsersMarker; }
    std::size_t lastContactUsersMarker() const { return m_lastContactUsersMarker; }
    double now() const;
    // The tile's state for scripts and tests: {"visible", "kind", "record", "frame", "lastTime",
    // "indexes", "candidates"}.
    Value state() const;

private:
    ServerSession& server() const;
    bool isTileAllowedHere() const;
    Value loginRecord();
    Value socialInviteRecord();
    Value contactInviteRecord();
    Value crossPromoRecord();
    std::shared_ptr<KIVUser> drawCandidate(
        const Value& source, std::vector<std::string>& keys, std::size_t& marker, const char* what);
    std::size_t drawIndex(std::size_t count);

    Hooks m_hooks;
    std::weak_ptr<ServerSession> m_server;
    std::weak_ptr<ViewManager> m_views;
    std::mt19937 m_engine { std::random_device {}() };
    std::shared_ptr<LiveInviteTileController> m_liveTile;
    std::size_t m_lastSocialUsersMarker = 0;
    std::size_t m_lastContactUsersMarker = 0;
    Value m_lastRecord;
};

} // namespace tessaly
