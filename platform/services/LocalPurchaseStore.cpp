/*
 * Takes payments through a store spoken to over HTTP and keeps each in a queue until the
 * application finishes it. A payment enters under an identifier of its own, is posted, and trades
 * that for the store's identifier once an answer names one; settle() takes the direct answers,
 * adopt() the entries of the store's unfinished list. Payments without an outcome are asked after
 * from a single timer, and the observer is told through the run loop, not inside the call. Settled
 * entries are delivered again at each setObserver() until finishTransaction() removes them.
 */
#include "services/LocalPurchaseStore.h"

#include "foundation/ConsoleLog.h"
#include "foundation/DeviceInfo.h"
#include "foundation/FileUtils.h"
#include "foundation/JsonField.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/UrlEncoding.h"
#include "foundation/UrlSession.h"
#include "foundation/Value.h"
#include "services/BoundedFetch.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <random>

namespace tessaly {

namespace {

// The bound fetch() sets for every answer: 1 << 20 is 1,048,576.
constexpr std::size_t kMaxStoreAnswer = std::size_t { 1 } << 20;

// These names serve both the store's answers and the queue file, so after a renaming the entries
// already on disk would load as failed. "cancelled" has no row: readStoreTransaction turns it into
// Failed with the cancelled flag, and the file keeps that flag as a field of its own.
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
constexpr const char* kUnfinishedReader = "the store's unfinished transactions";

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// Unsettled means no outcome yet: such an entry is asked after, and finishTransaction() does not
// remove it.
bool isUnsettled(TransactionState state)
{
    return state == TransactionState::Deferred || state == TransactionState::Purchasing;
}

// A payment's own identifier: 32 hex digits of random bits.
std::string newPaymentIdentifier()
{
    // Seeded once per thread. Each digit takes the low four bits of a new draw, so a draw ending
    // in binary 1011 gives 'b'.
    static thread_local std::mt19937_64 generator { std::random_device {}() };
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 32; ++i)
        text += kDigits[generator() & 15];
    return text;
}

// One transaction as the store answers it ({"transaction", "state", "receipt", "product"}); none
// when it names no transaction or a field has another type or a state no store has.
std::optional<PaymentTransaction> readStoreTransaction(const nlohmann::json& json, const char* reader)
{
    const auto identifier = readJsonField(json, "transaction", std::string(), reader);
    const auto state = readJsonField(json, "state", std::string(), reader);
    const auto receipt = readJsonField(json, "receipt", std::string(), reader);
    const auto product = readJsonField(json, "product", std::string(), reader);
    if (identifier.value.empty() || state.wrongType || receipt.wrongType || product.wrongType)
        return std::nullopt;
    PaymentTransaction transaction;
    transaction.transactionIdentifier = identifier.value;
    transaction.productIdentifier = product.value;
    if (state.value == "cancelled") {
        transaction.state = TransactionState::Failed;
        transaction.cancelled = true;
    } else if (auto known = storeStateNamed(state.value); known && *known != TransactionState::Restored) {
        transaction.state = *known;
    } else {
        return std::nullopt;
    }
    // The characters of the receipt text become its bytes as they stand, with no decoding.
    transaction.receipt.assign(receipt.value.begin(), receipt.value.end());
    return transaction;
}

// The products of an answer; a failure when it is not the answer asked for or any field has
// another type than it should (the whole answer is then unusable, not the product alone).
Result<std::pair<std::vector<StoreProduct>, std::vector<std::string>>> readProducts(int status, const std::string& body)
{
    using Answer = Result<std::pair<std::vector<StoreProduct>, std::vector<std::string>>>;
    const Answer unusable = Answer::failure("the store's product answer is unusable");
    // With exceptions turned off, a body that is not JSON gives a discarded value instead of a
    // throw, and the check on "products" below refuses it.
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
        // An entry without an id is passed over and the others still count, while an id of another
        // type makes the whole answer unusable.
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

// The kept queue is only read in here; nothing is delivered before setObserver(). Without a device
// identifier function the device's own identifier is used.
LocalPurchaseStore::LocalPurchaseStore(std::function<std::string()> serviceURL, std::filesystem::path queueFile,
    std::function<std::string()> deviceIdentifier)
    : m_serviceURL(std::move(serviceURL))
    , m_queueFile(std::move(queueFile))
    , m_deviceIdentifier(std::move(deviceIdentifier))
{
    if (!m_deviceIdentifier)
        m_deviceIdentifier = [] { return DeviceInfo::current()->uniqueIdentifier(); };
    loadQueue();
}

// Deliveries already posted to the run loop hold m_alive weakly, find it expired once the store is
// gone, and do nothing.
LocalPurchaseStore::~LocalPurchaseStore()
{
    if (m_askTimer)
        m_askTimer->invalidate();
}

// Fills m_queue from the file. m_paying is empty in a new process, so a payment that was on its
// way when the last one ended counts as waiting at once, and askAfterUnfinished() can learn its
// outcome.
void LocalPurchaseStore::loadQueue()
{
    std::error_code ec;
    if (m_queueFile.empty())
        return;
    // The queue is this store's alone: a temporary file beside it is a write a kill cut short.
    removeInterruptedWrites(m_queueFile);
    // symlink_status does not follow a link, so a link whose target is gone still counts as
    // present and goes on to the read, where it is treated as a broken queue and not as a missing
    // one.
    if (!std::filesystem::exists(std::filesystem::symlink_status(m_queueFile, ec)))
        return;
    // Paid receipts by the thousand fit; a file larger is set aside unread.
    auto read = PropertyList::fromFile(m_queueFile, std::uint64_t { 16 } << 20);
    if (!read || !read->isArray()) {
        // A broken queue file is kept aside rather than lost: its receipts may be paid for.
        ConsoleLog::error("the payment queue file cannot be read; it is kept as .broken");
        // The store goes on with an empty queue, and the next saveQueue() writes a new file under
        // the old name.
        std::filesystem::rename(m_queueFile, m_queueFile.string() + ".broken", ec);
        return;
    }
    for (const Value& entry : read->items()) {
        if (!entry.isKeyed() || !entry["transaction"].isString() || !entry["product"].isString())
            continue;
        PaymentTransaction transaction;
        transaction.transactionIdentifier = entry["transaction"].asString();
        transaction.productIdentifier = entry["product"].asString();
        // A missing or unknown state becomes Failed. That is a settled state, so the entry is
        // delivered and can be finished instead of being asked after without end.
        transaction.state = storeStateNamed(entry["state"].isString() ? entry["state"].asString() : "")
                                .value_or(TransactionState::Failed);
        if (entry["receipt"].isBytes())
            transaction.receipt = entry["receipt"].asBytes();
        transaction.cancelled = entry["cancelled"].isBool() && entry["cancelled"].asBool();
        m_queue.push_back(std::move(transaction));
    }
}

// Writes the whole queue anew each time; with an empty path the queue lives in memory only. The
// error text is not among the fields, so a failure delivered again after a restart comes without
// one.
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
    // A failed write is logged and nothing more: the queue in memory stays in force, and the next
    // change writes all of it again.
    if (Status written = writeFileAtomically(m_queueFile, *bytes, WriteDurability::Flushed, FileAccess::OwnerOnly);
        !written)
        ConsoleLog::error("the payment queue cannot be written: " + written.error());
}

// Hands the new observer every settled entry, including those an earlier observer heard of but did
// not finish. Unsettled ones are left to the two asks at the end, except those with the local
// prefix: askAfterUnsettled() skips them, so they are delivered whatever their state.
void LocalPurchaseStore::setObserver(std::weak_ptr<PaymentQueueObserver> observer)
{
    m_observer = std::move(observer);
    std::vector<PaymentTransaction> left;
    for (const PaymentTransaction& transaction : m_queue) {
        if (!isUnsettled(transaction.state) || startsWith(transaction.transactionIdentifier, kLocalPrefix))
            left.push_back(transaction);
    }
    if (!left.empty())
        deliver(std::move(left));
    // Until an unfinished list has been heard, the timer keeps asking for it even when no payment
    // waits. Clearing the flag and the count gives each new observer that first ask again.
    m_unfinishedHeard = false;
    m_addressLooks = 0;
    askAfterUnfinished();
    askAfterUnsettled();
}

// Tells whether a payment was sent and has no answer, with no request for it under way. While its
// post is out its identifier is in m_paying, and the answer to that post decides. m_paying holds
// the bare identifier, hence the cut of the prefix.
bool LocalPurchaseStore::isWaiting(const PaymentTransaction& transaction) const
{
    const std::string& id = transaction.transactionIdentifier;
    return transaction.state == TransactionState::Purchasing && startsWith(id, kPaymentPrefix)
        && !m_paying.contains(id.substr(std::string_view(kPaymentPrefix).size()));
}

bool LocalPurchaseStore::waitsForTheStore() const
{
    return std::any_of(m_queue.begin(), m_queue.end(), [this](const auto& entry) { return isWaiting(entry); });
}

// Asks for all of this device's unfinished transactions, one ask at a time. A call made while an
// ask is out is dropped; askAgainAfter() makes up for it when the answer comes.
void LocalPurchaseStore::askAfterUnfinished()
{
    if (m_askingUnfinished)
        return;
    if (serviceURL().empty()) {
        // The environment may not have named the store yet: look again soon.
        if (waitsForTheStore() || ++m_addressLooks <= kAddressWaitLooks)
            askAgainIn(kAddressWaitSeconds);
        return;
    }
    const std::string device = m_deviceIdentifier();
    if (device.empty())
        return;
    // The payments this answer can tell about: those sent and not on their way now.
    std::set<std::string> covered;
    // Taken before the request goes out: a payment that starts to wait later may be absent from
    // the answer for that reason alone, and its absence must not be read as a failure.
    for (const PaymentTransaction& transaction : m_queue) {
        if (isWaiting(transaction))
            covered.insert(transaction.transactionIdentifier);
    }
    m_askingUnfinished = true;
    fetch(
        "GET", serviceURL() + "/unfinished?device_id=" + UrlEncoding::escape(device), "",
        [this, covered](int status, const std::string& body) {
            // Cleared before the answer is handled, since the handling can end in another
            // askAfterUnfinished(), which would return at once with the flag still set.
            m_askingUnfinished = false;
            heardUnfinished(status, body, covered);
        },
        [this, covered](const std::string& error) {
            m_askingUnfinished = false;
            unfinishedUnheard(covered, error);
        });
}

void LocalPurchaseStore::unfinishedUnheard(const std::set<std::string>& covered, const std::string& error)
{
    // The buyer of a payment of this run that went unanswered hears of a failure now (once); the
    // payment stays kept and is asked after until the store answers.
    for (const PaymentTransaction& transaction : m_queue) {
        if (!isWaiting(transaction) || !covered.contains(transaction.transactionIdentifier)
            || !m_sentThisRun.contains(transaction.transactionIdentifier)
            || !m_toldUnanswered.insert(transaction.transactionIdentifier).second)
            continue;
        // Only the copy is marked Failed. The queue entry stays Purchasing, so isWaiting() still
        // holds for it and a later answer from the store can settle it.
        PaymentTransaction told = transaction;
        told.state = TransactionState::Failed;
        told.error = error;
        deliver({ told });
    }
    askAgainAfter(covered);
}

void LocalPurchaseStore::askAgainAfter(const std::set<std::string>& covered)
{
    // A payment that went unanswered while the ask was out is asked after at once, the others
    // a while later.
    for (const PaymentTransaction& transaction : m_queue) {
        if (isWaiting(transaction) && !covered.contains(transaction.transactionIdentifier))
            return askAfterUnfinished();
    }
    if (waitsForTheStore())
        askAgainIn(kAskAgainSeconds);
}

// Takes in the store's list in two passes: first each listed transaction is adopted, then the
// covered payments that no entry named are failed. The order matters, because adopting a payment
// removes its waiting entry from the queue.
void LocalPurchaseStore::heardUnfinished(int status, const std::string& body, const std::set<std::string>& covered)
{
    const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    const auto list = readJsonField(json, "transactions", nlohmann::json::array_t(), kUnfinishedReader);
    if (status != 200 || !list.present || list.wrongType)
        return unfinishedUnheard(covered, "the store's unfinished transactions are unusable");
    m_unfinishedHeard = true;
    std::set<std::string> answered;
    for (const nlohmann::json& item : list.value) {
        auto transaction = readStoreTransaction(item, kUnfinishedReader);
        if (!transaction)
            continue;
        const auto payment = readJsonField(item, "payment", std::string(), kUnfinishedReader);
        // Rebuilds the identifier under which submitPayment() kept the payment, so that the
        // store's entry can be matched with the queue's. An entry that names no payment leaves
        // this empty and matches none.
        const std::string waiting = payment.value.empty() ? std::string() : kPaymentPrefix + payment.value;
        if (!waiting.empty())
            answered.insert(waiting);
        adopt(std::move(*transaction), waiting);
    }
    // A payment the store does not list never reached it: nothing was paid.
    std::vector<PaymentTransaction> failed;
    // Collected as copies first, because keep() writes to the queue being walked here. Payments
    // outside `covered` are left alone: this answer may be older than they are.
    for (const PaymentTransaction& transaction : m_queue) {
        if (isWaiting(transaction) && covered.contains(transaction.transactionIdentifier)
            && !answered.contains(transaction.transactionIdentifier))
            failed.push_back(transaction);
    }
    for (PaymentTransaction& transaction : failed) {
        transaction.state = TransactionState::Failed;
        transaction.error = "the payment did not reach the store";
        keep(transaction);
        deliver({ transaction });
    }
    askAgainAfter(covered);
}

// Brings one transaction of the unfinished list into the queue. What the application has finished
// or was already given is not delivered twice, and a payment still under its own identifier is
// replaced by the store's entry.
void LocalPurchaseStore::adopt(PaymentTransaction transaction, const std::string& waiting)
{
    const std::string& identifier = transaction.transactionIdentifier;
    // The store can still list a transaction whose finish is on its way or was lost; without this
    // check it would come back to an application that is done with it.
    if (m_finished.contains(identifier))
        return;
    const auto held = std::find_if(m_queue.begin(), m_queue.end(),
        [&](const PaymentTransaction& entry) { return entry.transactionIdentifier == identifier; });
    if (held != m_queue.end()) {
        // Delivered already, or still waiting for what the store says now.
        if (!isUnsettled(held->state) || isUnsettled(transaction.state))
            return;
        if (transaction.productIdentifier.empty())
            transaction.productIdentifier = held->productIdentifier;
    } else {
        const auto sent = std::find_if(m_queue.begin(), m_queue.end(), [&](const PaymentTransaction& entry) {
            return !waiting.empty() && entry.transactionIdentifier == waiting;
        });
        if (sent != m_queue.end() && m_paying.contains(waiting.substr(std::string_view(kPaymentPrefix).size())))
            return; // its own answer is on the way
        if (sent != m_queue.end()) {
            if (transaction.productIdentifier.empty())
                transaction.productIdentifier = sent->productIdentifier;
            // The erase is not saved by itself. keep() below adds the store's entry and then
            // writes the file, so the file holds the payment under one identifier or the other and
            // is at no moment without it.
            m_queue.erase(sent);
        } else if (transaction.state == TransactionState::Failed) {
            // A failure this device dealt with: the store only missed its finish.
            reportFinished(identifier);
            return;
        }
    }
    // Also reached by an outcome that has no entry here, such as a purchase whose queue file was
    // lost: it joins the queue and is delivered like the others.
    keep(transaction);
    if (isUnsettled(transaction.state))
        askAgainIn(kAskAgainSeconds);
    deliver({ transaction });
}

// Asks after each unsettled transaction the store has named, one request apiece. Payments still
// under their own identifier are skipped, since the store is asked about those through the
// unfinished list.
void LocalPurchaseStore::askAfterUnsettled()
{
    bool unsettled = false;
    for (const PaymentTransaction& transaction : m_queue) {
        if (!isUnsettled(transaction.state) || startsWith(transaction.transactionIdentifier, kLocalPrefix)
            || startsWith(transaction.transactionIdentifier, kPaymentPrefix))
            continue;
        unsettled = true;
        // The environment may not have named the store yet: look again soon.
        if (serviceURL().empty())
            return askAgainIn(kAddressWaitSeconds);
        const std::string identifier = transaction.transactionIdentifier;
        // Keeps a second request for the same transaction from going out while the first is
        // unanswered. Both callbacks take the identifier out again, so that a failed request can
        // be repeated at the next round.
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
    // Set whether or not the requests succeed: an error callback arms nothing itself, so this
    // timer is what brings the next round.
    if (unsettled)
        askAgainIn(kAskAgainSeconds);
}

// Keeps one timer for both kinds of ask. If one is already pending the call is dropped, even when
// it wanted a shorter delay; the pending one serves both when it fires.
void LocalPurchaseStore::askAgainIn(double seconds)
{
    if (m_askTimer && m_askTimer->isValid())
        return;
    std::weak_ptr<bool> alive = m_alive;
    m_askTimer = RunLoop::main().performAfterDelay(seconds, [this, alive] {
        if (alive.expired())
            return;
        // Let go before the asks, which call askAgainIn() themselves and need the place free to
        // set the next timer.
        m_askTimer.reset();
        askAfterUnsettled();
        if (!m_unfinishedHeard || waitsForTheStore())
            askAfterUnfinished();
    });
}

// Tells the observer on a later turn of the run loop, so callers can deliver in the middle of
// their work without the observer calling back into a half-changed queue. The observer is looked
// up when the turn comes: one replaced meanwhile hears nothing, and with none left the entries
// wait in the queue for setObserver().
void LocalPurchaseStore::deliver(std::vector<PaymentTransaction> transactions)
{
    std::weak_ptr<bool> alive = m_alive;
    RunLoop::main().performAfterDelay(0, [this, alive, transactions = std::move(transactions)] {
        if (alive.expired())
            return;
        if (auto observer = m_observer.lock())
            tellObserver(*observer, transactions);
    });
}

// Adds the transaction, or overwrites in place the entry with the same identifier, so an
// identifier occurs once and the queue keeps its order. The file is written before returning;
// callers keep first and deliver after.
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

// Asks for the identifiers as one comma-separated list; the set sorts them, so "b" and "a" go out
// as "a,b". requestDidFinish comes last on success and on failure, after the response or the
// error.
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
        // Put off to the run loop so that the delegate is not called from inside
        // requestProducts().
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

// Starts one payment: kept, announced as purchasing, then posted. Without a service address it is
// kept and delivered as failed instead, and stays in the queue until the application finishes it.
void LocalPurchaseStore::submitPayment(const std::string& productIdentifier)
{
    const std::string payment = newPaymentIdentifier();
    PaymentTransaction started;
    started.transactionIdentifier = kPaymentPrefix + payment;
    started.productIdentifier = productIdentifier;
    if (serviceURL().empty()) {
        started.state = TransactionState::Failed;
        started.error = "no purchase service";
        keep(started);
        deliver({ started });
        return;
    }
    // Kept before it is sent: whatever becomes of the answer, the payment is asked after.
    keep(started);
    m_sentThisRun.insert(started.transactionIdentifier);
    deliver({ started });
    // Marked as on its way before the request goes out, so that an unfinished ask running beside
    // it neither covers nor adopts it.
    m_paying.insert(payment);
    const std::string body = nlohmann::json(
        { { "product", productIdentifier }, { "device_id", m_deviceIdentifier() },
            { "payment",
                payment } }).dump();
    fetch(
        "POST", serviceURL() + "/pay", body,
        [this, productIdentifier, payment](int status, const std::string& answer) {
            // Taken out before settle() runs: if the answer names nothing, settle() asks after the
            // payment, and that ask covers only payments no longer in m_paying.
            m_paying.erase(payment);
            settle(productIdentifier, status, answer, false, payment);
        },
        [this, payment](const std::string&) {
            // No answer is no outcome: the store may have paid. Ask it.
            m_paying.erase(payment);
            askAfterUnfinished();
        });
}

void LocalPurchaseStore::reportFinished(const std::string& transactionIdentifier)
{
    if (serviceURL().empty())
        return;
    const std::string body
        = nlohmann::json({ { "device_id", m_deviceIdentifier() }, { "transaction", transactionIdentifier } }).dump();
    // A finish that is lost costs only a second delivery at a later start.
    fetch(
        "POST", serviceURL() + "/finish", body, [](int, const std::string&) {}, [](const std::string&) {});
}

// Handles the answer to a payment and the answer to a later lookup, told apart by askedAfter. The
// cases run from a readable transaction, through one that is only named, to an answer that names
// nothing. A status other than 200 counts as naming nothing, whatever its body says.
void LocalPurchaseStore::settle(const std::string& productIdentifier, int status, const std::string& body,
    bool askedAfter, const std::string& payment)
{
    const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    const auto identifier = readJsonField(json, "transaction", std::string(), kPaymentReader);
    const bool named = status == 200 && !identifier.value.empty();
    std::optional<PaymentTransaction> read = named ? readStoreTransaction(json, kPaymentReader) : std::nullopt;
    // Lookups and the unfinished list can report the same outcome. Whichever comes first settles
    // the entry, and the later one stops here instead of delivering it again.
    if (askedAfter && named) {
        // Heard already through another ask, or finished since.
        const auto held = std::find_if(m_queue.begin(), m_queue.end(),
            [&](const PaymentTransaction& entry) { return entry.transactionIdentifier == identifier.value; });
        if (m_finished.contains(identifier.value) || (held != m_queue.end() && !isUnsettled(held->state)))
            return;
    }
    // The payment gives up its own identifier for the store's. Both branches below that can follow
    // call keep(), which writes the file with the new entry already in it.
    if (named && !payment.empty())
        std::erase_if(m_queue,
            [&](const PaymentTransaction& entry) { return entry.transactionIdentifier == kPaymentPrefix + payment; });
    if (read) {
        // The product that was asked for stands, whatever product the answer gives.
        read->productIdentifier = productIdentifier;
        keep(*read);
        if (isUnsettled(read->state))
            askAgainIn(kAskAgainSeconds);
        deliver({ *read });
        return;
    }
    if (named) {
        // The store settled something under this identifier and said it unreadably: it may have
        // been paid. It stays unfinished and is asked after; the buyer hears of a failure.
        PaymentTransaction transaction;
        transaction.transactionIdentifier = identifier.value;
        transaction.productIdentifier = productIdentifier;
        transaction.state = TransactionState::Purchasing;
        keep(transaction);
        askAgainIn(kAskAgainSeconds);
        // A lookup ends here without a word to the observer, as it will be repeated; only the
        // first answer to a payment is reported as a failure.
        if (askedAfter)
            return;
        transaction.state = TransactionState::Failed;
        transaction.error = "the store's payment answer is unusable";
        deliver({ transaction });
        return;
    }
    if (askedAfter)
        return; // asked again later
    // An answer that names nothing is no outcome: the store may have paid. Ask it.
    askAfterUnfinished();
}

// Removes a transaction the application is done with. An unsettled entry stays: when the observer
// was told of a failure while the queue still holds Purchasing, finishing that failure changes
// nothing here, and the store goes on being asked.
void LocalPurchaseStore::finishTransaction(const std::string& transactionIdentifier)
{
    const auto before = m_queue.size();
    std::erase_if(m_queue, [&](const PaymentTransaction& transaction) {
        return transaction.transactionIdentifier == transactionIdentifier && !isUnsettled(transaction.state);
    });
    if (m_queue.size() == before)
        return;
    saveQueue();
    if (startsWith(transactionIdentifier, kLocalPrefix) || startsWith(transactionIdentifier, kPaymentPrefix))
        return; // the store never named it
    // Recorded before the store is told, so that an answer already under way cannot bring the
    // transaction back. The set is not written to the file and covers this run only.
    m_finished.insert(transactionIdentifier);
    reportFinished(transactionIdentifier);
}

// Sends one request to the store; an empty body adds no content type. The callbacks given here use
// `this` without a check of their own and rely on the weak m_alive passed along as the request's
// guard.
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
