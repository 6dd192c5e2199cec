/*
 * Fetches the list of product identifiers, has the purchase service describe them, and keeps the
 * answer as a price-sorted cache on disk. loadProductIds reads the list synchronously and hands
 * the identifiers to PurchaseStore with this object as the delegate. The response callback then
 * stores the version and list path in the user defaults, writes the cache file and posts a
 * notification. The start-up side reads the same state back through readCache, needsReload and
 * isCacheVersionCurrent, so writer and readers must agree on how a missing version is spelled.
 */
#include "store/ProductIDCollection.h"
#include "server/ServerSession.h"
#include "store/StoreSession.h"

#include "foundation/ApplicationHome.h"
#include "foundation/FileUtils.h"
#include "foundation/NotificationCenter.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/UrlSession.h"
#include "foundation/UserDefaults.h"
#include "server/Logger/TraceLog.h"
#include "server/NetController/NetController.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "store/SKProduct_Coder.h"
#include "ui/View.h"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

namespace tessaly {

std::shared_ptr<ProductIDCollection> ProductIDCollection::sharedInstance()
{
    return StoreSession::answer([](StoreSession& store) { return store.productIds(); });
}

ProductIDCollection::ProductIDCollection(std::weak_ptr<ServerSession> server)
    : m_server(std::move(server))
{
}

std::filesystem::path ProductIDCollection::cacheFile()
{
    // Worked out anew on each call, so the path follows the application home that is current at
    // that moment.
    return ApplicationHome::current()->cachesFolder() / kCacheFileName;
}

std::string ProductIDCollection::currentListVersion() const
{
    // A version source, once set, wins outright: the network controller is then not asked.
    if (m_versionSource)
        return m_versionSource();
    auto net = ServerSession::of(m_server).network();
    return net ? net->getInAppPurchaseVersion() : std::string(kNoValue);
}

bool ProductIDCollection::needsReload(
    const std::optional<std::string>& storedVersion, bool cacheFileExists, const std::string& listVersion)
{
    // Without a stored version or a cache file there is nothing to compare, so the list is loaded
    // whatever its version is.
    if (!storedVersion || !cacheFileExists)
        return true;
    return *storedVersion != (listVersion.empty() || listVersion == kNoValue ? kNoValueStandIn : listVersion);
}

std::string ProductIDCollection::currentListPath() const
{
    auto net = ServerSession::of(m_server).network();
    return net ? net->getCDNInAppPurchaseURL() : std::string();
}

bool ProductIDCollection::isCacheVersionCurrent() const
{
    const std::string listVersion = currentListVersion();
    auto defaults = UserDefaults::standardUserDefaults();
    auto stored = defaults->stringForKey(kVersionKey);
    const std::string version = listVersion.empty() || listVersion == kNoValue ? kNoValueStandIn : listVersion;
    // A cache of another edition's list (or one written before the list was noted) is not this one's.
    const std::string list = currentListPath();
    // An empty path means the list is unknown, so this check is skipped and the version alone
    // decides. Otherwise a missing stored path counts as "" and differs from the current one,
    // which makes the cache stale even when the versions match.
    if (!list.empty() && defaults->stringForKey(kListKey).value_or("") != list)
        return false;
    return stored && *stored == version;
}

std::optional<std::vector<std::shared_ptr<SKProduct_Coder>>> ProductIDCollection::readCache()
{
    // The error_code overload does not throw; a path that cannot be examined is treated like a
    // missing file.
    std::error_code ec;
    if (!std::filesystem::exists(cacheFile(), ec))
        return std::nullopt;
    auto read = PropertyList::fromFile(cacheFile());
    if (!read || !read->isArray()) {
        TRACE_LINE(kTraceWarn, "the product cache cannot be read: {}", read ? "not a list" : read.error());
        return std::nullopt;
    }
    std::vector<std::shared_ptr<SKProduct_Coder>> products;
    for (const Value& element : read->items()) {
        // An element that initWithCoder rejects is dropped and the rest keep their order, so a
        // list with one bad element still yields the others.
        if (auto product = SKProduct_Coder::initWithCoder(element))
            products.push_back(std::move(product));
    }
    return products;
}

// The two kinds of failure differ: no network controller, address rule or address gives nullopt,
// while an address whose content cannot be read as a list gives an empty set. The read blocks the
// calling thread until it is done.
std::optional<std::set<std::string>> ProductIDCollection::getProductKeysFromServer()
{
    TRACE_SCOPE(kTraceInfo, "");
    auto net = ServerSession::of(m_server).network();
    if (!net || !m_addressRule)
        return std::nullopt;
    const std::string address = m_addressRule(net->getCDNInAppPurchaseURL());
    if (address.empty())
        return std::nullopt;
    // The time parameter makes every request distinct, past any cache on the way.
    const auto seconds
        = static_cast<std::int32_t>(static_cast<std::int64_t>(RunLoop::main().now() - kReferenceDate) & 0xffffffffLL);
    // A versioned address carries a query already: the time joins it rather than starting a second.
    const std::string url
        = fmt::format("{}{}t={}", address, address.find('?') == std::string::npos ? "?" : "&", seconds);
    Result<Value> list = m_listReader ? m_listReader(url) : UrlSession::propertyListFromUrl(url);
    std::set<std::string> keys;
    if (!list || !list->isArray()) {
        TRACE(kTraceWarn, "the product list cannot be read: {}", list ? "not a list" : list.error());
        return keys;
    }
    for (const Value& item : list->items()) {
        // Elements that are not strings are passed over without a trace line.
        if (item.isString())
            keys.insert(item.asString());
    }
    return keys;
}

void ProductIDCollection::loadProductIds()
{
    TRACE_SCOPE(kTraceInfo, "");
    auto keys = getProductKeysFromServer();
    // Both counts rise before the request is handed over, so an answer that came during the call
    // would already find it counted.
    ++m_requestsStarted;
    ++m_openRequests;
    // A missing address and an unreadable list both become an empty set here, and the request is
    // made all the same. The queue is given only a weak pointer, which is empty unless a
    // shared_ptr owns this object.
    PurchaseStore::defaultQueue()->requestProducts(keys.value_or(std::set<std::string>()), weak_from_this());
}

void ProductIDCollection::productsRequestDidReceiveResponse(
    const std::vector<StoreProduct>& products, const std::vector<std::string>& invalidProductIdentifiers)
{
    TRACE_SCOPE(kTraceInfo, "products={}", products.size());
    if (!invalidProductIdentifiers.empty())
        TRACE(kTraceWarn, "The following product Ids are invalid: {}", fmt::join(invalidProductIdentifiers, ", "));
    // With no valid product the method leaves before touching the defaults or the file, so an
    // earlier cache and its version stay as they were.
    if (products.empty()) {
        TRACE(kTraceWarn, "Warning, no valid products found");
        removePanelOverlay();
        return;
    }
    std::vector<StoreProduct> sorted = products;
    // The stable sort keeps products of equal price in the order of the response: prices 4.99 (a),
    // 0.99 (b), 4.99 (c) become b, a, c.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.price < b.price; });

    const std::string version = currentListVersion();
    auto defaults = UserDefaults::standardUserDefaults();
    defaults->setString(version.empty() || version == kNoValue ? kNoValueStandIn : version, kVersionKey);
    defaults->setString(currentListPath(), kListKey);
    defaults->synchronize();

    Value list = Value::array();
    for (const StoreProduct& product : sorted)
        list.append(SKProduct_Coder(product).encodeWithCoder());
    auto bytes = PropertyList::toBinary(list);
    // A failed encoding is turned into a failed Status, so it shares the error branch below with a
    // failed write.
    Status written = bytes ? writeFileAtomically(cacheFile(), *bytes) : Status::failure(bytes.error());
    if (!written) {
        TRACE(kTraceErr, "the product cache cannot be written: {}", written.error());
        return;
    }
    // Posted only after the file has been written, so a listener that calls readCache finds the
    // new products.
    NotificationCenter::defaultCenter().post(kUpdateGoldProduct, nullptr);
}

void ProductIDCollection::requestDidFailWithError(const std::string& error)
{
    TRACE_LINE(kTraceWarn, "SKProductsRequest: products failed with error:{}", error);
}

void ProductIDCollection::requestDidFinish()
{
    // The check keeps the count from going below zero when a finish arrives with no request
    // counted.
    if (m_openRequests > 0)
        --m_openRequests;
    removePanelOverlay();
}

void ProductIDCollection::removePanelOverlay()
{
    auto views = ViewManager::sharedInstance();
    BasePanel* panel = views ? views->isPopupVisible(names::kMonetizationView) : nullptr;
    if (!panel || !panel->view())
        return;
    // The overlay may already be gone, since an empty response removes it before requestDidFinish
    // does; then there is nothing to do.
    if (View* overlay = panel->view()->viewWithTag(kLoadingOverlayTag))
        overlay->removeFromSuperview();
}

} // namespace tessaly
