#pragma once

#include "foundation/Result.h"
#include "foundation/Value.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace tessaly::devserver {

// What a player would notice at once if the server forgot it: the user record with its silver
// and gold, the placed buildings and the stored ones. Seeded from the bootstrap record's "user",
// "museum_decorations" and "user_inventory", priced by its "decoration_definitions"; changed by
// the shop commands; read back by "bootstrap.load" and "user.getVO". Values keep the form the
// record had (a count sent as text stays text). Any thread.
class PlayerState {
public:
    Status seed(const Value& bootstrapRecord);
    bool isSeeded() const;
    void reset();

    Value user() const;
    // The bootstrap record with this state's user and buildings in place of its own.
    Value bootstrapRecord(const Value& fixtureRecord) const;
    // {"user", "museum_decorations", "user_inventory"}.
    Value snapshot() const;

    // "shop.buyItems" [kind, itemId, qty, loc_x, loc_y, source, sourceMission] and
    // "shop.sellItem" [kind, mdid]: the reply's members, {"dataVO": ShopVO} or {"errorVO": ...}.
    // Buildings (kind "1") are priced, paid and placed (loc_x and loc_y -1: stored instead); a
    // sale pays a fifth of a silver price or 200 silver per gold. Other kinds answer the totals
    // unchanged.
    Value buy(const Value& arguments, std::int64_t serverTime);
    Value sell(const Value& arguments);
    // A scene save's "dataVO" with the player's new totals: each of "xp", "energy",
    // "ingame_cash" and "real_cash" that the fixture's record carries is a reward added to the
    // player's total, and the record answers the total as decimal text. A total the fixture
    // leaves out stays out of the answer (and unchanged).
    Value addSceneRewards(const Value& fixtureRecord);

    // "museum.get_decorations": {"dataVO": {"decoration_info": the seeded definitions}}.
    Value decorations() const;
    // "museum.decorate" [user id, layout batch]: applies "repositioned" (cell and flip; a stored
    // piece is placed), then "removed" (placed pieces go to the inventory), all or nothing. An
    // unknown piece or a footprint outside the owned expansions answers an error and changes
    // nothing; otherwise {"dataVO": MuseumResultUpdateVO} with reputation and energy.
    Value decorate(const Value& arguments);

    static constexpr int kMaxQuantity = 100;

private:
    Value shopRecord(const Value& placedNow) const;
    const Value* definition(std::int64_t did) const;
    // The owned expansions' largest sides; none when no expansion is owned.
    std::optional<std::pair<std::int64_t, std::int64_t>> gardenSize(const Value& placed) const;

    mutable std::mutex m_mutex;
    bool m_seeded = false;
    Value m_user;
    Value m_placed;
    Value m_inventory;
    std::map<std::int64_t, Value> m_definitions;
    std::int64_t m_nextMdid = 1;
};

} // namespace tessaly::devserver
