/*
 * Plays the part of a payment service: it issues transactions and receipts, lets a receipt be
 * credited once and remembers which device still has payments to finish. A payment puts its result
 * into up to two maps, one per device payment and one for receipts or deferred purchases, joined
 * by the transaction id. Asking for a deferred transaction turns it into a purchase, and crediting
 * marks its receipt. The maps, the counter and the completed wall offers share one mutex and are
 * saved and restored together.
 */
#include "StoreState.h"

#include "foundation/FileUtils.h"
#include "foundation/JsonField.h"
#include "foundation/StringUtils.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include <random>

namespace tessaly::devserver {

namespace {

// Each digit takes the low four bits of a fresh number. The generator is per thread, so it needs
// no lock.
std::string randomHex(std::size_t length)
{
    static thread_local std::mt19937_64 generator { std::random_device {}() };
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += kDigits[generator() & 15];
    return text;
}

} // namespace

StoreState::Payment StoreState::pay(const std::string& product, const std::string& device, const std::string& paymentId)
{
    std::lock_guard lock(m_mutex);
    Payment payment;
    // The counter makes the id unique and the random digits follow it: the first payment gets
    // 1000001 and eight hex digits, 15 characters in all. The increment also gives the order
    // number stored below.
    payment.transaction = std::to_string(1000000 + ++m_counter) + randomHex(8);
    payment.product = product;
    payment.payment = paymentId;
    payment.state = m_nextOutcome;
    // Without a device there is no record, so unfinished and finish do not know such a payment.
    if (!device.empty())
        m_devicePayments[payment.transaction] = { m_counter, device, paymentId, product, payment.state, false };
    // A chosen outcome holds for one payment; the next one is a purchase again.
    m_nextOutcome = "purchased";
    if (payment.state == "purchased") {
        payment.receipt = "receipt:" + randomHex(40);
        m_receipts[payment.receipt] = { product, payment.transaction, false };
    } else if (payment.state == "deferred") {
        // A deferred payment has no receipt yet. A failed or cancelled one enters neither map and
        // shows only in the device's record.
        m_deferred[payment.transaction] = { product, "deferred" };
    }
    return payment;
}

// Looks for a receipt first and for a deferred purchase second. Failed, cancelled and unknown
// transactions give none.
std::optional<StoreState::Payment> StoreState::transaction(const std::string& transaction)
{
    std::lock_guard lock(m_mutex);
    const auto device = m_devicePayments.find(transaction);
    const std::string paymentId = device == m_devicePayments.end() ? std::string() : device->second.payment;
    // Receipts are keyed by their own text, so finding one by transaction takes a walk through all
    // of them.
    for (const auto& [receipt, issued] : m_receipts) {
        if (issued.transaction == transaction)
            return Payment { transaction, "purchased", receipt, issued.product, paymentId };
    }
    auto deferred = m_deferred.find(transaction);
    if (deferred == m_deferred.end())
        return std::nullopt;
    // Approved meanwhile: it becomes a purchase with its receipt.
    Payment payment { transaction, "purchased", "receipt:" + randomHex(40), deferred->second.first, paymentId };
    // Moving the entry from one map to the other makes the approval happen once: a second question
    // finds this receipt in the loop above and gets the same one. The device's record still says
    // "deferred", which unfinished allows for.
    m_receipts[payment.receipt] = { deferred->second.first, transaction, false };
    m_deferred.erase(deferred);
    return payment;
}

// Lists a device's payments that are neither finished nor credited, oldest first. Failed and
// cancelled ones are listed too, with an empty receipt, until the device finishes them.
std::vector<StoreState::Payment> StoreState::unfinished(const std::string& device) const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::pair<std::int64_t, Payment>> found;
    for (const auto& entry : m_devicePayments) {
        const std::string& transaction = entry.first;
        const DevicePayment& made = entry.second;
        if (device.empty() || made.device != device || made.finished)
            continue;
        Payment payment { transaction, made.state, "", made.product, made.payment };
        // The receipt decides, not the recorded state: a payment recorded as deferred has one once
        // transaction has approved it, and is then reported as purchased.
        if (made.state == "purchased" || made.state == "deferred") {
            const auto issued = std::find_if(m_receipts.begin(), m_receipts.end(),
                [&](const auto& issuedEntry) { return issuedEntry.second.transaction == transaction; });
            if (issued != m_receipts.end()) {
                if (issued->second.credited)
                    continue; // the device had it: only it could send the receipt
                payment.state = "purchased";
                payment.receipt = issued->first;
            }
        }
        found.emplace_back(made.order, std::move(payment));
    }
    // The map is ordered by the text of the id, so the order number kept beside each payment sets
    // the sequence.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Payment> list;
    for (auto& [order, payment] : found)
        list.push_back(std::move(payment));
    return list;
}

// A device can finish only its own payments; for another's or an unknown one the answer is false.
// Finishing twice answers true both times.
bool StoreState::finish(const std::string& device, const std::string& transaction)
{
    std::lock_guard lock(m_mutex);
    auto made = m_devicePayments.find(transaction);
    if (device.empty() || made == m_devicePayments.end() || made->second.device != device)
        return false;
    made->second.finished = true;
    return true;
}

bool StoreState::setNextOutcome(const std::string& outcome)
{
    // An unknown word is refused and the outcome set before stays.
    if (outcome != "purchased" && outcome != "failed" && outcome != "cancelled" && outcome != "deferred")
        return false;
    std::lock_guard lock(m_mutex);
    m_nextOutcome = outcome;
    return true;
}

// Credits a receipt at most once. `product` is filled in for any known receipt, also when it is
// refused or already credited, and left alone for an unknown one. `pay` runs with m_mutex held, so
// two deliveries of one receipt cannot both pay; it must not call back into this object, as the
// mutex is not recursive.
StoreState::Credit StoreState::credit(
    const std::string& encodedReceipt, std::string& product, const std::function<bool(const std::string& product)>& pay)
{
    const std::string receipt = decodeBase64(encodedReceipt);
    std::lock_guard lock(m_mutex);
    auto issued = m_receipts.find(receipt);
    if (issued == m_receipts.end())
        return Credit::Unknown;
    product = issued->second.product;
    if (issued->second.credited)
        return Credit::AlreadyCredited;
    // A refusal leaves the receipt uncredited, so it can be sent again. An empty `pay` counts as
    // agreement.
    if (pay && !pay(product))
        return Credit::Refused;
    issued->second.credited = true;
    return Credit::Credited;
}

// Reads the amount from the digits after the last dot: "gold.500" gives 500 and "gold.007" gives
// 7, while "gold", "gold.", "gold.5x" and "gold.0" give none.
std::optional<std::int64_t> StoreState::goldOf(const std::string& product)
{
    const auto dot = product.rfind('.');
    if (dot == std::string::npos)
        return std::nullopt;
    const std::string figure = product.substr(dot + 1);
    constexpr std::size_t kLongestFigure = 9; // below a billion: no sum of a few of them overflows
    if (figure.empty() || figure.size() > kLongestFigure
        || !std::all_of(figure.begin(), figure.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Cannot throw, as the checks above leave one to nine digits, at most 999999999.
    const std::int64_t gold = std::stoll(figure);
    return gold > 0 ? std::optional(gold) : std::nullopt;
}

// The set of product ids in the content folder. A missing or unreadable file, or one that is no
// JSON array, gives an empty set, and an entry whose id is empty is left out.
std::set<std::string> StoreState::catalogue(const ContentFolder& content)
{
    std::set<std::string> ids;
    const auto file = content.file("store/products.json");
    auto text = file ? readTextFile(*file) : Result<std::string>::failure("missing");
    if (!text)
        return ids;
    const nlohmann::json products = nlohmann::json::parse(*text, nullptr, false);
    if (!products.is_array())
        return ids;
    for (const auto& product : products) {
        auto id = readJsonField(product, "id", std::string(), "store/products.json");
        if (!id.value.empty())
            ids.insert(std::move(id.value));
    }
    return ids;
}

// Gathers six bits per character and gives out a byte whenever eight are there. "TWFu" holds 6,
// 12, 10 and 8 bits in turn and gives the three bytes of "Man".
std::string StoreState::decodeBase64(const std::string& encoded)
{
    auto index = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    };
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (char c : encoded) {
        // Padding ends the text and leftover bits are dropped: "TQ==" has 12 bits, gives "M" and
        // leaves 4.
        if (c == '=')
            break;
        const int value = index(c);
        if (value < 0)
            continue; // line feeds
        // Bits already given out move up and off the unsigned buffer; the mask below picks just
        // the eight wanted.
        buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xff);
        }
    }
    return out;
}

// The form that restore reads back, so the keys in both must stay the same. The outcome chosen for
// the next payment is not part of it.
Value StoreState::saved() const
{
    std::lock_guard lock(m_mutex);
    Value receipts = Value::array();
    for (const auto& [receipt, issued] : m_receipts) {
        receipts.append(Value::dictionary({ { "receipt", Value(receipt) }, { "product", Value(issued.product) },
            { "transaction", Value(issued.transaction) }, { "credited", Value(issued.credited) } }));
    }
    Value deferred = Value::array();
    // Only the product is saved, as the second field is "deferred" for all of them and restore
    // fills it in again.
    for (const auto& [transaction, entry] : m_deferred)
        deferred.append(
            Value::dictionary({ { "transaction", Value(transaction) }, { "product", Value(entry.first) } }));
    Value payments = Value::array();
    for (const auto& [transaction, made] : m_devicePayments)
        payments.append(Value::dictionary({ { "transaction", Value(transaction) },
            { "order", Value::integer(made.order) }, { "device", Value(made.device) },
            { "payment", Value(made.payment) }, { "product", Value(made.product) }, { "state", Value(made.state) },
            { "finished", Value(made.finished) } }));
    Value wallOffers = Value::array();
    for (const std::string& offer : m_wallOffers)
        wallOffers.append(Value(offer));
    return Value::dictionary({ { "counter", Value::integer(m_counter) }, { "receipts", receipts },
        { "deferred", deferred }, { "payments", payments }, { "wallOffers", wallOffers } });
}

// Replaces what is held and does not merge: each map is cleared before it is filled.
void StoreState::restore(const Value& saved)
{
    std::lock_guard lock(m_mutex);
    m_receipts.clear();
    m_deferred.clear();
    // Going on from the saved counter keeps new ids and order numbers above those of the restored
    // payments.
    m_counter = longLongValueOf(saved["counter"]);
    for (const Value& entry : saved["receipts"].items()) {
        if (entry["receipt"].isString())
            m_receipts[entry["receipt"].asString()]
                = { stringValueOf(entry["product"]), stringValueOf(entry["transaction"]), entry["credited"].asBool() };
    }
    for (const Value& entry : saved["deferred"].items())
        m_deferred[stringValueOf(entry["transaction"])] = { stringValueOf(entry["product"]), "deferred" };
    m_devicePayments.clear();
    for (const Value& entry : saved["payments"].items()) {
        // A record without a device could be neither listed nor finished, so it is not taken in.
        if (!entry["transaction"].isString() || stringValueOf(entry["device"]).empty())
            continue;
        m_devicePayments[entry["transaction"].asString()] = { longLongValueOf(entry["order"]),
            stringValueOf(entry["device"]), stringValueOf(entry["payment"]), stringValueOf(entry["product"]),
            stringValueOf(entry["state"]), entry["finished"].isBool() && entry["finished"].asBool() };
    }
    m_wallOffers.clear();
    for (const Value& offer : saved["wallOffers"].items())
        if (offer.isString())
            m_wallOffers.insert(offer.asString());
}

// True only the first time for an offer. Looking and marking are one step under the mutex, so of
// two calls at once just one gets true.
bool StoreState::completeWallOffer(const std::string& offer)
{
    std::lock_guard lock(m_mutex);
    return m_wallOffers.insert(offer).second;
}

// Lets the offer be completed again; forgetting one that is not there does nothing.
void StoreState::forgetWallOffer(const std::string& offer)
{
    std::lock_guard lock(m_mutex);
    m_wallOffers.erase(offer);
}

bool StoreState::wallOfferCompleted(const std::string& offer) const
{
    std::lock_guard lock(m_mutex);
    return m_wallOffers.count(offer) != 0;
}

// m_counter is not set back, so payments made after a reset do not repeat earlier numbers.
void StoreState::reset()
{
    std::lock_guard lock(m_mutex);
    m_nextOutcome = "purchased";
    m_receipts.clear();
    m_deferred.clear();
    m_devicePayments.clear();
    m_wallOffers.clear();
}

} // namespace tessaly::devserver
