#pragma once

// The store's purchase machinery over the player fixture's held gateway: a purchase service the
// test drives, a temporary application home, a product list read from memory and the observer
// registered as the game registers it.

#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "src/server/player/PlayerFixture.h"
#include "store/PaymentTransactionObserver.h"
#include "store/ProductIDCollection.h"
#include "store/StoreRegistration.h"
#include "store/StoreSession.h"
#include "store/StoreStartup.h"
#include "support/FakePurchaseStore.h"
#include "support/TempHome.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly::test {

class StoreFixture : public PlayerFixture {
protected:
    StoreFixture()
    {
        registerStoreActions(*m_actions);
        m_previousStore = PurchaseStore::install(store);
        collection->setAddressRule([](const std::string& key) { return "http://content.test/" + key; });
        collection->setListReader([this](const std::string& url) {
            listAddresses.push_back(url);
            return Result<Value>(productList);
        });
        collection->setVersionSource([this] { return listVersion; });
        m_store = std::make_unique<StoreSession>([&] {
            StoreSession::Parts parts;
            parts.productIds = collection;
            return parts;
        }());
        NotificationCenter::defaultCenter().addObserver(
            "", nullptr, this, [this](const Notification& note) { posted.push_back(std::string(note.name)); });
        startObserver();
    }

    ~StoreFixture() override
    {
        NotificationCenter::defaultCenter().removeObserver(this);
        m_store.reset();
        PurchaseStore::install(m_previousStore);
    }

    // A new observer on the same home, as a new run of the game makes it.
    void startObserver(PaymentTransactionObserver::Sending from = PaymentTransactionObserver::Sending::Now)
    {
        observer = std::make_shared<PaymentTransactionObserver>();
        observer->init(from);
        m_store->parts().purchaseObserver = observer;
    }

    static StoreProduct product(const std::string& id, double price, const std::string& title = "金币")
    {
        return { id, title, "一袋金币", price, "zh_CN@currency=CNY" };
    }

    int count(const std::string& name) const
    {
        int found = 0;
        for (const auto& note : posted)
            found += note == name ? 1 : 0;
        return found;
    }

    TempHome home;
    std::shared_ptr<FakePurchaseStore> store = std::make_shared<FakePurchaseStore>();
    std::shared_ptr<ProductIDCollection> collection = std::make_shared<ProductIDCollection>();
    std::shared_ptr<PaymentTransactionObserver> observer;
    Value productList = Value::array();
    std::string listVersion = "NoValue";
    std::vector<std::string> listAddresses;
    std::vector<std::string> posted;

private:
    std::shared_ptr<PurchaseStore> m_previousStore;
    // The test's session: its product list and purchase observer.
    std::unique_ptr<StoreSession> m_store;
};

} // namespace tessaly::test
