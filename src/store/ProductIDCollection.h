#pragma once

#include "foundation/Result.h"
#include "foundation/Value.h"
#include "services/PurchaseStore.h"
#include "shell/SharedNames.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tessaly {

class SKProduct_Coder;
class ServerSession;

// The gold products on offer: reads the list of product identifiers from the content server,
// asks the purchase service for their details and keeps them, by ascending price, in the cache
// file "App_Purchase_Info" with the list's version in the user defaults. One per process.
class ProductIDCollection : public ProductsRequestDelegate, public std::enable_shared_from_this<ProductIDCollection> {
public:
    static constexpr const char* kCacheFileName = "App_Purchase_Info";
    static constexpr const char* kVersionKey = "UDInAppPurchaseVersion";
    // The product list the cache was written from: each edition has its own list (its titles in
    // its own characters, its own currency), and a home played in the other edition before
    // holds that one's products.
    static constexpr const char* kListKey = "UDInAppPurchaseList";
    static constexpr const char* kNoValue = "NoValue";
    static constexpr const char* kNoValueStandIn = "12312";
    static constexpr const char* kUpdateGoldProduct = "update_gold_product";
    static constexpr int kLoadingOverlayTag = 1002;
    // Seconds from 1970 to the platform's reference date, 1 January 2001 UTC.
    static constexpr double kReferenceDate = 978307200;

    // The content server's address of a content key (the asset pipeline's address rule).
    using AddressRule = std::function<std::string(const std::string& key)>;
    // A synchronous read of a property list from an address.
    using ListReader = std::function<Result<Value>(const std::string& url)>;

    // The current game session's list.
    static std::shared_ptr<ProductIDCollection> sharedInstance();

    // The list's addresses and version are that server session's network controller's (the
    // innermost open one's without it).
    explicit ProductIDCollection(std::weak_ptr<ServerSession> server = {});

    void setAddressRule(AddressRule rule) { m_addressRule = std::move(rule); }
    void setListReader(ListReader reader) { m_listReader = std::move(reader); }

    // Reads the identifier list and asks the purchase service about it.
    void loadProductIds();
    // The identifiers of the content server's list (duplicates folded); none without an address.
    std::optional<std::set<std::string>> getProductKeysFromServer();

    void productsRequestDidReceiveResponse(
        const std::vector<StoreProduct>& products, const std::vector<std::string>& invalidProductIdentifiers) override;
    void requestDidFailWithError(const std::string& error) override;
    void requestDidFinish() override;

    // The cache file of the current application home.
    static std::filesystem::path cacheFile();
    // The cached products in file order; none when the file is missing or unreadable.
    static std::optional<std::vector<std::shared_ptr<SKProduct_Coder>>> readCache();
    // Whether the start-up asks for the list again: no stored version, no cache file, or a stored
    // version other than the list's ("NoValue" compared as "12312").
    static bool needsReload(
        const std::optional<std::string>& storedVersion, bool cacheFileExists, const std::string& listVersion);
    // The stored version names the current list ("NoValue" compared as "12312").
    bool isCacheVersionCurrent() const;
    // The product list's path for the edition played (empty without a network controller).
    std::string currentListPath() const;
    // The list version the network controller reports, "NoValue" without one.
    std::string currentListVersion() const;
    // Where the list version comes from (tests); empty: the network controller.
    void setVersionSource(std::function<std::string()> source) { m_versionSource = std::move(source); }

    int requestsStarted() const { return m_requestsStarted; }
    bool hasOpenRequest() const { return m_openRequests > 0; }

private:
    void removePanelOverlay();

    std::weak_ptr<ServerSession> m_server;
    AddressRule m_addressRule;
    ListReader m_listReader;
    std::function<std::string()> m_versionSource;
    int m_requestsStarted = 0;
    int m_openRequests = 0;
};

} // namespace tessaly
