#include "services/LocalPurchaseStore.h"

#include "foundation/ConsoleLog.h"
#include "foundation/FileUtils.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/UrlEncoding.h"
#include "foundation/UrlSession.h"
#include "foundation/Value.h"
#include "services/BoundedFetch.h"

#include <nlohmann/json.hpp>

namespace tessaly {

namespace {

constexpr std::size_t kMaxStoreAnswer = std::size_t { 1 } << 20;

constexpr std::pair<TransactionState, const char*> kStateNames[] = {
    { TransactionState::Purchasing, "purchasing" },
    { TransactionState::Purchased, "purchased" },
    { TransactionState::Failed, "failed" },
    { TransactionState::Restored, "restored" },
    { TransactionState::Deferred, "deferred" },
};

const char* storeStateName(TransactionState state)
{
    for (const auto& [value, name] : kStateNames) {
        if (value == state)
            return name;
    }
    return "purchasing";
}

std::optional<TransactionState> storeStateNamed(const std::string& name)
{
    for (const auto& [value, known] : kStateNames) {
        if (name == known)
            return value;
    }
    return std::nullopt;
}

} // namespace

LocalPurchaseStore::LocalPurchaseStore(std::function<std::string()> serviceURL, std::filesystem::path queueFile)
    : m_serviceURL(std::move(serviceURL))
    , m_queueFile(std::move(queueFile))
{
    loadQueue();
}

LocalPurchaseStore::~LocalPurchaseStore() = default;

void LocalPurchaseStore::loadQueue()
{
    std::error_code ec;
    if (m_queueFile.empty() || !std::filesystem::exists(m_queueFile, ec))
        return;
    auto read = PropertyList::fromFile(m_queueFile);
    if (!read || !read->isArray()) {
        // A broken queue file is kept aside rather than lost: its receipts may be paid for.
        ConsoleLog::error("the payment queue file cannot be read; it is kept as .broken");
        std::filesystem::rename(m_queueFile, m_queueFile.string() + ".broken", ec);
        return;
    }
    for (const Value& entry : read->items()) {
        if (!entry.isKeyed() || !entry["transaction"].isString() || !entry["product"].isString())
            continue;
        PaymentTransaction transaction;
        transaction.transactionIdentifier = entry["transaction"].asString();
        transaction.productIdentifier = entry["product"].asString();
        transaction.state = storeStateNamed(entry["state"].isString() ? entry["state"].asString() : "")
                                .value_or(TransactionState::Failed);
        if (entry["receipt"].isBytes())
            transaction.receipt = entry["receipt"].asBytes();
        transaction.cancelled = entry["cancelled"].isBool() && entry["cancelled"].asBool();
        m_queue.push_back(std::move(transaction));
    }
}

void LocalPurchaseStore::saveQueue() const
{
    if (m_queueFile.empty())
        return;
    Value list = Value::array();
    for (const PaymentTransaction& transaction : m_queue) {
        list.append(Value::dictionary({ { "transaction", Value(transaction.transactionIdentifier) },
            { "product", Value(transaction.productIdentifier) }, { "state", Value(storeStateName(transaction.state)) },
            { "receipt", Value::bytes(transaction.receipt) }, { "cancelled", Value(transaction.cancelled) } }));
    }
    auto bytes = PropertyList::toBinary(list);
    if (!bytes) {
        ConsoleLog::error("the payment queue cannot be written: " + bytes.error());
        return;
    }
    if (Status written = writeFileAtomically(m_queueFile, *bytes); !written)
        ConsoleLog::error("the payment queue cannot be written: " + written.error());
}

void LocalPurchaseStore::setObserver(std::weak_ptr<PaymentQueueObserver> observer)
{
    m_observer = std::move(observer);
    std::vector<PaymentTransaction> left;
    std::vector<std::string> deferred;
    for (const PaymentTransaction& transaction : m_queue) {
        if (transaction.state == TransactionState::Deferred)
            deferred.push_back(transaction.transactionIdentifier);
        else
            left.push_back(transaction);
    }
    if (!left.empty())
        deliver(std::move(left));
    for (const std::string& identifier : deferred) {
        const std::string product = [&] {
            for (const auto& transaction : m_queue)
                if (transaction.transactionIdentifier == identifier)
                    return transaction.productIdentifier;
            return std::string();
        }();
        fetch(
            "GET", serviceURL() + "/transaction?id=" + UrlEncoding::escape(identifier), "",
            [this, product](int status, const std::string& body) { settle(product, status, body); },
            [](const std::string&) {});
    }
}

void LocalPurchaseStore::deliver(std::vector<PaymentTransaction> transactions)
{
    std::weak_ptr<bool> alive = m_alive;
    RunLoop::main().performAfterDelay(0, [this, alive, transactions = std::move(transactions)] {
        if (alive.expired())
            return;
        if (auto observer = m_observer.lock())
            observer->paymentQueueUpdatedTransactions(transactions);
    });
}

void LocalPurchaseStore::keep(const PaymentTransaction& transaction)
{
    for (PaymentTransaction& held : m_queue) {
        if (held.transactionIdentifier == transaction.transactionIdentifier) {
            held = transaction;
            saveQueue();
            return;
        }
    }
    m_queue.push_back(transaction);
    saveQueue();
}

void LocalPurchaseStore::requestProducts(
    const std::set<std::string>& productIdentifiers, std::weak_ptr<ProductsRequestDelegate> delegate)
{
    std::string ids;
    for (const std::string& id : productIdentifiers)
        ids += (ids.empty() ? "" : ",") + id;
    const auto failed = [delegate](const std::string& error) {
        if (auto listener = delegate.lock()) {
            listener->requestDidFailWithError(error);
            listener->requestDidFinish();
        }
    };
    if (serviceURL().empty()) {
        RunLoop::main().performAfterDelay(0, [failed] { failed("no purchase service"); });
        return;
    }
    fetch(
        "GET", serviceURL() + "/products?ids=" + UrlEncoding::escape(ids), "",
        [delegate, failed](int status, const std::string& body) {
            const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
            if (status != 200 || !json.is_object() || !json.value("products", nlohmann::json()).is_array())
                return failed("the store's product answer is unusable");
            std::vector<StoreProduct> products;
            for (const auto& item : json["products"]) {
                if (!item.is_object() || !item.value("id", nlohmann::json()).is_string())
                    continue;
                StoreProduct product;
                product.productIdentifier = item["id"].get<std::string>();
                product.localizedTitle = item.value("title", std::string());
                product.localizedDescription = item.value("description", std::string());
                product.price = item.value("price", 0.0);
                product.priceLocale = item.value("locale", std::string());
                products.push_back(std::move(product));
            }
            std::vector<std::string> invalid;
            for (const auto& id : json.value("invalid", nlohmann::json::array()))
                if (id.is_string())
                    invalid.push_back(id.get<std::string>());
            if (auto listener = delegate.lock()) {
                listener->productsRequestDidReceiveResponse(products, invalid);
                listener->requestDidFinish();
            }
        },
        failed);
}

void LocalPurchaseStore::addPayment(const std::string& productIdentifier)
{
    PaymentTransaction started;
    started.transactionIdentifier = "local-" + std::to_string(++m_localCounter);
    started.productIdentifier = productIdentifier;
    deliver({ started });
    const std::string body = nlohmann::json({ { "product", productIdentifier } }).dump();
    fetch(
        "POST", serviceURL() + "/pay", body,
        [this, productIdentifier](int status, const std::string& answer) { settle(productIdentifier, status, answer); },
        [this, productIdentifier](const std::string& error) {
            PaymentTransaction failed;
            failed.transactionIdentifier = "local-" + std::to_string(++m_localCounter);
            failed.productIdentifier = productIdentifier;
            failed.state = TransactionState::Failed;
            failed.error = error;
            keep(failed);
            deliver({ failed });
        });
}

void LocalPurchaseStore::settle(const std::string& productIdentifier, int status, const std::string& body)
{
    const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    PaymentTransaction transaction;
    transaction.productIdentifier = productIdentifier;
    transaction.state = TransactionState::Failed;
    if (status == 200 && json.is_object() && json.value("transaction", nlohmann::json()).is_string()) {
        transaction.transactionIdentifier = json["transaction"].get<std::string>();
        const std::string state = json.value("state", std::string());
        if (state == "cancelled")
            transaction.cancelled = true;
        else
            transaction.state = storeStateNamed(state).value_or(TransactionState::Failed);
        const std::string receipt = json.value("receipt", std::string());
        transaction.receipt.assign(receipt.begin(), receipt.end());
    } else {
        transaction.transactionIdentifier = "local-" + std::to_string(++m_localCounter);
        transaction.error = "the store's payment answer is unusable";
    }
    keep(transaction);
    deliver({ transaction });
}

void LocalPurchaseStore::finishTransaction(const std::string& transactionIdentifier)
{
    const auto before = m_queue.size();
    std::erase_if(m_queue, [&](const PaymentTransaction& transaction) {
        return transaction.transactionIdentifier == transactionIdentifier
            && transaction.state != TransactionState::Purchasing && transaction.state != TransactionState::Deferred;
    });
    if (m_queue.size() != before)
        saveQueue();
}

void LocalPurchaseStore::fetch(const std::string& method, const std::string& url, const std::string& body,
    std::function<void(int, const std::string&)> done, std::function<void(const std::string&)> failed)
{
    UrlRequest request(url, method);
    if (!body.empty()) {
        request.setHeader("Content-Type", "application/json");
        request.setBody(body);
    }
    fetchBounded(
        std::move(request), kMaxStoreAnswer, [done](FetchedAnswer answer) { done(answer.status, answer.body); }, failed,
        "the store cannot be reached", std::weak_ptr<const void>(m_alive));
}

} // namespace tessaly
