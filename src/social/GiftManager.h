#pragma once

#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "server/boot/StartupDone.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class GiftVO;
class ServerSession;

// The gift catalogue, loaded once at start-up and kept for the life of the program. A failed
// load does not hold the start-up: the catalogue stays empty and is asked again at the next
// return to the foreground. One instance for each game session, which makes it with the game's
// server session.
class GiftManager : public ActionManagerDelegate, public std::enable_shared_from_this<GiftManager> {
public:
    static constexpr int kGetAllGiftsActionId = 10001;
    static constexpr int kSendGiftActionId = 10005;

    static std::shared_ptr<GiftManager> sharedInstance();

    ~GiftManager() override;
    GiftManager(const GiftManager&) = delete;
    GiftManager& operator=(const GiftManager&) = delete;

    // The start-up load ("gift.getAllGifts"); always reports to `done` once, whatever the reply.
    void getAllGifts(StartupDone done = {});
    void executionCompletedWithActionId(int actionId, const Value& object) override;
    bool executionFailedWithActionId(int actionId, const Value& object) override;

    // Empty the list, then take the entries of `gifts` in order when it is an array.
    void updateLockedGiftsData(const Value& gifts);
    void updateUnLockedGiftsData(const Value& gifts);

    const std::vector<std::shared_ptr<GiftVO>>& unLockedGiftArray() const { return m_unlocked; }
    const std::vector<std::shared_ptr<GiftVO>>& lockedGiftArray() const { return m_locked; }
    // A load failed and waits for the next return to the foreground.
    bool catalogueMissing() const { return m_catalogueMissing; }

private:
    friend class SocialSession;
    explicit GiftManager(std::weak_ptr<ServerSession> server);
    void init();
    void loadCatalogue();
    void endStartupLoad();

    std::weak_ptr<ServerSession> m_server;
    std::vector<std::shared_ptr<GiftVO>> m_unlocked;
    std::vector<std::shared_ptr<GiftVO>> m_locked;
    bool m_catalogueMissing = false;
    bool m_startupLoad = false;
    StartupDone m_startupDone;
    ObserverToken m_foreground;
};

// The day's gift stamps: a property list in the caches folder mapping each neighbour who was
// sent a gift to the server time of the send, as a single-precision real. Entries are only
// added or overwritten.
class GiftStamps {
public:
    static constexpr const char* kFileName = "neighbors_timestamp_dict";
    static constexpr float kDay = 86400.0F;
    // The user id the friends reply gives to no user; never eligible.
    static constexpr const char* kNoUser = "0";

    static std::filesystem::path path();
    // None when there is no file; an empty dictionary when it cannot be read as one.
    static std::optional<Value> load();
    // Stamps the send reply's "payload" "recievers" with its "serverTime". A file that exists but
    // cannot be read is left as it is. False when nothing was written.
    static bool record(const Value& reply);
    // Whether a gift may go to `userId` at server time `now`.
    static bool isEligible(const std::optional<Value>& stamps, const std::string& userId, double now);
};

} // namespace tessaly
