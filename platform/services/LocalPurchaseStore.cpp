#include "services/LocalPurchaseStore.h"

#include "foundation/ConsoleLog.h"
#include "foundation/FileUtils.h"
#include "foundation/JsonField.h"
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

constexpr const char* kProductReader = "the store's product answer";
constexpr const char* kPaymentReader = "the store's payment answer";
constexpr const char* kLocalPrefix = "local-";

// The products of an answer; a failure when it is not the answer asked for or any field has
// another type than it should (the whole answer is then unusable, not the product alone).
Result<std::pair<std::vector<StoreProduct>, std::vector<std::string>>> readProducts(int status, const std::string& body)
{
    using Answer = Result<std::pair<std::vector<StoreProduct>, std::vector<std::string>>>;
    const Answer unusable = Answer::failure("the store's product answer is unusable");
    const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    const auto list = readJsonField(json, "products", nlohmann::json::array_t(), kProductReader);
    const auto invalid = readJsonField(json, "invalid", nlohmann::json::array_t(), kProductReader);
    if (status != 200 || !list.present || list.wrongType || invalid.wrongType)
        return unusable;
    std::pair<std::vector<StoreProduct>, std::vector<std::string>> read;
    for (const auto& item : list.value) {
        const auto id = readJsonField(item, "id", std::string(), kProductReader);
        if (id.wrongType)
            return unusable;
        if (!id.present)
            continue;
        const auto title = readJsonField(item, "title", std::string(), kProductReader);
        const auto description = readJsonField(item, "description", std::string(), kProductReader);
        const auto price = readJsonField(item, "price", 0.0, kProductReader);
        const auto locale = readJsonField(item, "locale", std::string(), kProductReader);
        if (title.wrongType || description.wrongType || price.wrongType || locale.wrongType)
            return unusable;
        read.first.push_back({ id.value, title.value, description.value, price.value, locale.value });
    }
    for (const auto& id : invalid.value) {
        if (!id.is_string())
            return unusable;
        read.second.push_back(id.get<std::string>());
    }
    return read;
}

} // namespace

LocalPurchaseStore::LocalPurchaseStore(std::function<std::string()> serviceURL, std::filesystem::path queueFile)
    : m_serviceURL(std::move(serviceURL))
    , m_queueFile(std::move(queueFile))
{
    loadQueue();
}

LocalPurchaseStore::~LocalPurchaseStore()
{
    if (m_askTimer)
        m_askTimer->invalidate();
}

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
    if (Status written = writeFileAtomically(m_queueFile, *bytes, WriteDurability::Flushed, FileAccess::OwnerOnly);
        !written)
        ConsoleLog::error("the payment queue cannot be written: " + written.error());
}

void LocalPurchaseStore::setObserver(std::weak_ptr<PaymentQueueObserver> observer)
{
    m_observer = std::move(observer);
    std::vector<PaymentTransaction> left;
    for (const PaymentTransaction& transaction : m_queue) {
        const bool unsettled
            = transaction.state == TransactionState::Deferred || transaction.state == TransactionState::Purchasing;
        if (!unsettled || transaction.transactionIdentifier.rfind(kLocalPrefix, 0) == 0)
            left.push_back(transaction);
    }
    if (!left.empty())
        deliver(std::move(left));
    askAfterUnsettled();
}

void LocalPurchaseStore::askAfterUnsettled()
{
    bool unsettled = false;
    for (const PaymentTransaction& transaction : m_queue) {
        if ((transaction.state != TransactionState::Deferred && transaction.state != TransactionState::Purchasing)
            || transaction.transactionIdentifier.rfind(kLocalPrefix, 0) == 0)
            continue;
        unsettled = true;
        // The environment may not have named the store yet: look again soon.
        if (serviceURL().empty())
            return askAgainIn(kAddressWaitSeconds);
        const std::string identifier = transaction.transactionIdentifier;
        if (!m_asking.insert(identifier).second)
            continue;
        fetch(
            "GET", serviceURL() + "/transaction?id=" + UrlEncoding::escape(identifier), "",
            [this, identifier, product = transaction.productIdentifier](int status, const std::string& body) {
                m_asking.erase(identifier);
                settle(product, status, body, true);
            },
            [this, identifier](const std::string&) { m_asking.erase(identifier); });
    }
    if (unsettled)
        askAgainIn(kAskAgainSeconds);
}

void LocalPurchaseStore::askAgainIn(double seconds)
{
    if (m_askTimer && m_askTimer->isValid())
        return;
    std::weak_ptr<bool> alive = m_alive;
    m_askTimer = RunLoop::main().performAfterDelay(seconds, [this, alive] {
        if (alive.expired())
            return;
        m_askTimer.reset();
        askAfterUnsettled();
    });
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
            auto read = readProducts(status, body);
            if (!read)
                return failed(read.error());
            if (auto listener = delegate.lock()) {
                listener->productsRequestDidReceiveResponse(read->first, read->second);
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

void LocalPurchaseStore::settle(
    const std::string& productIdentifier, int status, const std::string& body, bool askedAfter)
{
    const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    const auto identifier = readJsonField(json, "transaction", std::string(), kPaymentReader);
    const auto state = readJsonField(json, "state", std::string(), kPaymentReader);
    const auto receipt = readJsonField(json, "receipt", std::string(), kPaymentReader);
    const bool named = status == 200 && !identifier.value.empty();
    const std::optional<TransactionState> known = storeStateNamed(state.value);
    const bool readable = named && !state.wrongType && !receipt.wrongType && (known || state.value == "cancelled");
    PaymentTransaction transaction;
    transaction.productIdentifier = productIdentifier;
    transaction.state = TransactionState::Failed;
    if (readable) {
        transaction.transactionIdentifier = identifier.value;
        if (state.value == "cancelled")
            transaction.cancelled = true;
        else
            transaction.state = *known;
        transaction.receipt.assign(receipt.value.begin(), receipt.value.end());
    } else if (named) {
        // The store settled something under this identifier and said it unreadably: it may have
        // been paid. It stays unfinished and is asked after; the buyer hears of a failure.
        transaction.transactionIdentifier = identifier.value;
        transaction.state = TransactionState::Purchasing;
        keep(transaction);
        askAgainIn(kAskAgainSeconds);
        if (askedAfter)
            return;
        transaction.state = TransactionState::Failed;
        transaction.error = "the store's payment answer is unusable";
        deliver({ transaction });
        return;
    } else if (askedAfter) {
        return; // asked again later
    } else {
        transaction.transactionIdentifier = kLocalPrefix + std::to_string(++m_localCounter);
        transaction.error = "the store's payment answer is unusable";
    }
    keep(transaction);
    if (transaction.state == TransactionState::Deferred || transaction.state == TransactionState::Purchasing)
        askAgainIn(kAskAgainSeconds);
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
