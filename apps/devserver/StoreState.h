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
#include <vector>

namespace tessaly::devserver {

// The purchase store's side of the local server: it settles each payment with a transaction
// identifier and an opaque receipt, remembers every receipt it issued and whether the game server
// has credited it, so a receipt is credited exactly once however often it is sent. The outcome of
// the next payment is set by the control endpoint (purchased unless told otherwise); a deferred
// payment is approved when it is asked after again. A payment made for a device (the client's
// installation identifier, with the client's own identifier of the payment) stays that device's
// unfinished transaction until the device finishes it or, once paid, its receipt is credited: a
// client that never heard the answer learns it by asking after the device's transactions. Any
// thread.
class StoreState {
public:
    struct Payment {
        std::string transaction;
        std::string state; // "purchased", "failed", "cancelled" or "deferred"
        std::string receipt; // empty unless purchased
        std::string product;
        std::string payment; // the client's identifier of the payment, empty when none was given
    };

    // Settles a payment for the product under the next outcome; `device` and `payment` (both
    // optional) say whose payment it is.
    Payment pay(const std::string& product, const std::string& device = {}, const std::string& payment = {});
    // The device's transactions not yet finished, oldest first: deferred, failed and cancelled ones
    // until the device finishes them, paid ones until then or until their receipt is credited. A
    // deferred one is not approved by this ask. None for an empty device.
    std::vector<Payment> unfinished(const std::string& device) const;
    // The device is done with the transaction; false when it is no transaction of that device.
    bool finish(const std::string& device, const std::string& transaction);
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

    // The offer wall: true the first time the offer is completed, false ever after.
    bool completeWallOffer(const std::string& offer);
    bool wallOfferCompleted(const std::string& offer) const;
    // Takes a completion back (its gold could not be paid).
    void forgetWallOffer(const std::string& offer);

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
    std::set<std::string> m_wallOffers; // completed offers of the offer wall
    std::map<std::string, std::pair<std::string, std::string>> m_deferred; // transaction -> product, state
    struct DevicePayment {
        std::int64_t order = 0;
        std::string device;
        std::string payment;
        std::string product;
        std::string state; // as paid: "purchased", "failed", "cancelled" or "deferred"
        bool finished = false;
    };
    std::map<std::string, DevicePayment> m_devicePayments; // by transaction
};

} // namespace tessaly::devserver
