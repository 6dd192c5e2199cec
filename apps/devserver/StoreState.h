#pragma once

#include "ContentFolder.h"
#include "foundation/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace tessaly::devserver {

// The purchase store's side of the local server: it settles each payment with a transaction
// identifier and an opaque receipt, remembers every receipt it issued and whether the game server
// has credited it, so a receipt is credited exactly once however often it is sent. The outcome of
// the next payment is set by the control endpoint (purchased unless told otherwise); a deferred
// payment is approved when it is asked after again. Any thread.
class StoreState {
public:
    struct Payment {
        std::string transaction;
        std::string state; // "purchased", "failed", "cancelled" or "deferred"
        std::string receipt; // empty unless purchased
    };

    // Settles a payment for the product under the next outcome.
    Payment pay(const std::string& product);
    // A known transaction's state now (a deferred one is approved by this ask); none when unknown.
    std::optional<Payment> transaction(const std::string& transaction);
    // "purchased", "failed", "cancelled" or "deferred"; false for anything else.
    bool setNextOutcome(const std::string& outcome);

    enum class Credit { Credited, AlreadyCredited, Unknown, Refused };
    // The product of a receipt sent in its Base64 form (line feeds ignored); marks it credited once
    // `pay` has paid its product (false: Refused, the receipt stays as it was).
    Credit credit(const std::string& encodedReceipt, std::string& product,
        const std::function<bool(const std::string& product)>& pay = {});

    // The gold a product grants: the figure after its last ".", 1 to 9 digits and more than
    // nothing; none for any other name.
    static std::optional<std::int64_t> goldOf(const std::string& product);
    // The product identifiers of the content's "store/products.json" (none when it is missing or
    // broken): the only products paid for.
    static std::set<std::string> catalogue(const ContentFolder& content);
    static std::string decodeBase64(const std::string& encoded);

    // What survives a restart of the server.
    Value saved() const;
    void restore(const Value& saved);
    void reset();

private:
    struct Issued {
        std::string product;
        std::string transaction;
        bool credited = false;
    };

    mutable std::mutex m_mutex;
    std::string m_nextOutcome = "purchased";
    std::int64_t m_counter = 0;
    std::map<std::string, Issued> m_receipts; // by receipt
    std::map<std::string, std::pair<std::string, std::string>> m_deferred; // transaction -> product, state
};

} // namespace tessaly::devserver
