/*
 * Gives offer tests a scene-selection world in which the store's effects can be read back instead
 * of followed. The fixture registers the store popups, starts a StoreSession whose offer host is a
 * recorder, and gives the user 100 gold. Tests set up crystals through the helpers, act on a
 * popup, then read the host's calls and the held shop actions. Nothing answers a shop action by
 * itself: the test has to finish it.
 */
#pragma once

// The crystal and chapter offers over the scene selection's world: the real offer popups on the
// fixture's view manager, the shop call held, the shortage, material and selection popups
// recorded, and the offers' outside ends recorded by a host.

#include "SceneSelectFixture.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/UserNonPlaceableVO.h"
#include "store/IOfferHost.h"
#include "store/StoreRegistration.h"
#include "store/StoreSession.h"
#include "support/HeldAction.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly::test {

// Commands are appended to calls as text, in the order they arrive; the two questions are answered
// from the public fields and leave no entry, so a test sets those fields before acting.
class RecordingOfferHost : public IOfferHost {
public:
    void showOfferTimeExpired() override { calls.push_back("expired"); }
    void startSelectPanel(const std::string& storyId) override { calls.push_back("select " + storyId); }
    int remainingNumberOfQuestForMission(std::int32_t) override { return remainingQuests; }
    void showMaterialGiftPopup() override { calls.push_back("materialPopup"); }
    bool isNeighborlistForMaterialRequested() override { return neighbourListKnown; }
    void selectMaterial(const std::shared_ptr<DecorationVO>& material) override
    {
        // A material without a did is recorded with nothing after the trailing space. The pointer
        // itself must not be null.
        calls.push_back("select material " + material->did.value_or(""));
    }
    void preselectMaterial(const std::shared_ptr<DecorationVO>& material) override
    {
        calls.push_back("preselect material " + material->did.value_or(""));
    }

    std::vector<std::string> calls;
    int remainingQuests = 0;
    bool neighbourListKnown = false;
};

class OffersFixture : public SceneSelectFixture {
protected:
    OffersFixture(bool pad = true)
        : SceneSelectFixture(pad)
    {
        registerStorePopups(*m_views);
        // The store's own panels the offers only lead to stand as recorded ones.
        for (const char* name : { "MaterialGiftPopup", "SceneSelectPanel", "NotEnoughEnergyPopUp", "MonetizationView" })
            m_views->registerPopupClass(name, [] { return std::make_shared<RecordedPanel>(); });
        // The lambda is called on the spot to fill the session's parts, of which only the offer
        // host is set. The host exists by now, because member initialisers run before the
        // constructor body.
        m_store = std::make_unique<StoreSession>([&] {
            StoreSession::Parts parts;
            parts.offerHost = host;
            return parts;
        }());
        user()->setRealCash(100);
    }
    // Ends the store session first, while the host and the base fixture's objects are still alive.
    ~OffersFixture() override { m_store.reset(); }

    // The count travels as decimal text, like the did and kind beside it, so 5 is handed over as
    // "5".
    void holdCrystals(int count)
    {
        auto holding = std::make_shared<UserNonPlaceableVO>();
        holding->did = "1604";
        holding->kind = "11";
        holding->count = std::to_string(count);
        game()->updateTimeCrystalCount(holding);
    }
    // The dictionary is set from a list holding just this crystal; a test needing other
    // decorations has to supply them itself.
    void defineCrystal()
    {
        auto crystal = std::make_shared<DecorationVO>();
        crystal->did = "1604";
        crystal->kind = "11";
        crystal->image_path = "mat_time_crystal";
        game()->setDecorationDictionary({ crystal });
    }
    // The shop calls started so far, as their parameters.
    static std::vector<Value> shopCalls()
    {
        std::vector<Value> calls;
        for (const auto& action : HeldAction::started())
            if (action->name == "HOGShopBuyItemDataAction")
                calls.push_back(action->actionParameter());
        return calls;
    }
    // Searches from the newest action backwards, so after two purchases it gives the second. Null
    // when no shop call has started.
    static std::shared_ptr<HeldAction> lastShopCall()
    {
        auto& started = HeldAction::started();
        for (auto it = started.rbegin(); it != started.rend(); ++it)
            if ((*it)->name == "HOGShopBuyItemDataAction")
                return *it;
        return nullptr;
    }
    // Looks in the popup layer only; a view with this tag elsewhere does not count.
    bool overlay(int tag) const { return m_views->popupLayer()->viewWithTag(tag) != nullptr; }

    std::shared_ptr<RecordingOfferHost> host = std::make_shared<RecordingOfferHost>();

private:
    std::unique_ptr<StoreSession> m_store;
};

} // namespace tessaly::test
