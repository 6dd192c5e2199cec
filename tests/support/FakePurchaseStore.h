/*
 * Program calls only add to the public lists here; no answer goes out until the test calls
 * deliver(), answerProducts() or failProducts(). The observer and the delegate are held weakly, so
 * once their owner has let them go those calls quietly do nothing. The lists are not emptied
 * between calls and run over the object's whole life.
 */
#pragma once

// A purchase service a test drives by hand: it records what the program asks and delivers any
// sequence of transaction updates and product answers when the test says so.

#include "services/PurchaseStore.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tessaly::test {

class FakePurchaseStore : public PurchaseStore {
public:
    bool canMakePayments() const override { return paymentsAllowed; }
    void setObserver(std::weak_ptr<PaymentQueueObserver> observer) override
    {
        m_observer = std::move(observer);
        // Counts calls, not distinct observers: setting the same one twice gives 2.
        ++observersSet;
    }
    void requestProducts(
        const std::set<std::string>& productIdentifiers, std::weak_ptr<ProductsRequestDelegate> delegate) override
    {
        requests.push_back(productIdentifiers);
        // Only the latest delegate is kept. A second request before an answer replaces the first
        // one's delegate, though both identifier sets stay in `requests`.
        m_delegate = std::move(delegate);
    }
    void submitPayment(const std::string& productIdentifier) override { payments.push_back(productIdentifier); }
    void finishTransaction(const std::string& transactionIdentifier) override
    {
        finished.push_back(transactionIdentifier);
    }

    // Delivers updates to the observer, as the service would.
    void deliver(const std::vector<PaymentTransaction>& transactions)
    {
        if (auto observer = m_observer.lock())
            tellObserver(*observer, transactions);
    }
    // Answers the last products request.
    void answerProducts(const std::vector<StoreProduct>& products, const std::vector<std::string>& invalid = {})
    {
        // The locked pointer keeps the delegate alive through both callbacks, even if the first
        // makes its owner drop it. m_delegate stays set, so a test may answer the same request
        // again.
        if (auto delegate = m_delegate.lock()) {
            delegate->productsRequestDidReceiveResponse(products, invalid);
            delegate->requestDidFinish();
        }
    }
    void failProducts(const std::string& error = "offline")
    {
        if (auto delegate = m_delegate.lock()) {
            delegate->requestDidFailWithError(error);
            // A failure is also followed by the finish call, the same ending as an answer.
            delegate->requestDidFinish();
        }
    }

    static PaymentTransaction transaction(const std::string& id, const std::string& product, TransactionState state,
        std::vector<std::uint8_t> receipt = {}, bool cancelled = false)
    {
        PaymentTransaction made;
        made.transactionIdentifier = id;
        made.productIdentifier = product;
        made.state = state;
        made.receipt = std::move(receipt);
        // Copied as given: it does not alter `state`, which the caller chooses separately.
        made.cancelled = cancelled;
        return made;
    }

    bool paymentsAllowed = true;
    int observersSet = 0;
    std::vector<std::set<std::string>> requests;
    std::vector<std::string> payments;
    std::vector<std::string> finished;

private:
    std::weak_ptr<PaymentQueueObserver> m_observer;
    std::weak_ptr<ProductsRequestDelegate> m_delegate;
};

} // namespace tessaly::test
