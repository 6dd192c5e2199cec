#include "StoreState.h"

#include "foundation/FileUtils.h"
#include "foundation/JsonField.h"
#include "foundation/StringUtils.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include <random>

namespace tessaly::devserver {

namespace {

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

StoreState::Payment StoreState::pay(const std::string& product)
{
    std::lock_guard lock(m_mutex);
    Payment payment;
    payment.transaction = std::to_string(1000000 + ++m_counter) + randomHex(8);
    payment.state = m_nextOutcome;
    m_nextOutcome = "purchased";
    if (payment.state == "purchased") {
        payment.receipt = "receipt:" + randomHex(40);
        m_receipts[payment.receipt] = { product, payment.transaction, false };
    } else if (payment.state == "deferred") {
        m_deferred[payment.transaction] = { product, "deferred" };
    }
    return payment;
}

std::optional<StoreState::Payment> StoreState::transaction(const std::string& transaction)
{
    std::lock_guard lock(m_mutex);
    for (const auto& [receipt, issued] : m_receipts) {
        if (issued.transaction == transaction)
            return Payment { transaction, "purchased", receipt };
    }
    auto deferred = m_deferred.find(transaction);
    if (deferred == m_deferred.end())
        return std::nullopt;
    // Approved meanwhile: it becomes a purchase with its receipt.
    Payment payment { transaction, "purchased", "receipt:" + randomHex(40) };
    m_receipts[payment.receipt] = { deferred->second.first, transaction, false };
    m_deferred.erase(deferred);
    return payment;
}

bool StoreState::setNextOutcome(const std::string& outcome)
{
    if (outcome != "purchased" && outcome != "failed" && outcome != "cancelled" && outcome != "deferred")
        return false;
    std::lock_guard lock(m_mutex);
    m_nextOutcome = outcome;
    return true;
}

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
    if (pay && !pay(product))
        return Credit::Refused;
    issued->second.credited = true;
    return Credit::Credited;
}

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
    const std::int64_t gold = std::stoll(figure);
    return gold > 0 ? std::optional(gold) : std::nullopt;
}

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
        if (c == '=')
            break;
        const int value = index(c);
        if (value < 0)
            continue; // line feeds
        buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xff);
        }
    }
    return out;
}

Value StoreState::saved() const
{
    std::lock_guard lock(m_mutex);
    Value receipts = Value::array();
    for (const auto& [receipt, issued] : m_receipts) {
        receipts.append(Value::dictionary({ { "receipt", Value(receipt) }, { "product", Value(issued.product) },
            { "transaction", Value(issued.transaction) }, { "credited", Value(issued.credited) } }));
    }
    Value deferred = Value::array();
    for (const auto& [transaction, entry] : m_deferred)
        deferred.append(
            Value::dictionary({ { "transaction", Value(transaction) }, { "product", Value(entry.first) } }));
    return Value::dictionary(
        { { "counter", Value::integer(m_counter) }, { "receipts", receipts }, { "deferred", deferred } });
}

void StoreState::restore(const Value& saved)
{
    std::lock_guard lock(m_mutex);
    m_receipts.clear();
    m_deferred.clear();
    m_counter = longLongValueOf(saved["counter"]);
    for (const Value& entry : saved["receipts"].items()) {
        if (entry["receipt"].isString())
            m_receipts[entry["receipt"].asString()]
                = { stringValueOf(entry["product"]), stringValueOf(entry["transaction"]), entry["credited"].asBool() };
    }
    for (const Value& entry : saved["deferred"].items())
        m_deferred[stringValueOf(entry["transaction"])] = { stringValueOf(entry["product"]), "deferred" };
}

void StoreState::reset()
{
    std::lock_guard lock(m_mutex);
    m_nextOutcome = "purchased";
    m_receipts.clear();
    m_deferred.clear();
}

} // namespace tessaly::devserver
