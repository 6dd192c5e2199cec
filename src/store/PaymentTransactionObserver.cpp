/*
 * Moves a paid transaction from the purchase queue to the player's gold. The queue callback keeps
 * the receipt in m_pending and calls sendPendingReceipts, which hands one due receipt to the
 * server action; the reply arrives in the two execution methods, which clear m_inFlight and then
 * send the next receipt or arm a timer. A send needs m_gameReady set and m_inFlight empty, so
 * several events may ask for one without overlap. m_retry times the pause after an unclear
 * outcome, m_wake the next scheduled attempt. A shared_ptr must own the object before init, whose
 * callbacks use weak_from_this.
 */
#include "store/PaymentTransactionObserver.h"
#include "server/ServerSession.h"
#include "store/StoreSession.h"

#include "BITracker/TrackerWrapper.h"
#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"
#include "server/ErrorVO.h"
#include "server/Logger/TraceLog.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/GameServices.h"
#include "server/modelInterface/IPartnerReporter.h"
#include "server/player/UserModel.h"
#include "shell/BasePanel.h"
#include "store/AppStorePurchaseAction.h"
#include "store/ProductIDCollection.h"
#include "store/ReceiptEncoding.h"
#include "store/SKProduct_Coder.h"
#include "ui/AlertView.h"

#include "foundation/CheckedNumber.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessaly {

PaymentTransactionObserver::PaymentTransactionObserver(std::weak_ptr<ServerSession> server)
    : m_server(std::move(server))
{
}

PaymentTransactionObserver::~PaymentTransactionObserver()
{
    // The registrations name this object by its raw address, so they have to go before that
    // address can belong to something else.
    NotificationCenter::defaultCenter().removeObserver(this);
    if (m_retry)
        m_retry->invalidate();
    if (m_wake)
        m_wake->invalidate();
}

std::shared_ptr<PaymentTransactionObserver> PaymentTransactionObserver::sharedInstance()
{
    return StoreSession::answer([](StoreSession& store) { return store.parts().purchaseObserver; });
}

void PaymentTransactionObserver::init(Sending from)
{
    m_gameReady = from == Sending::Now;
    std::weak_ptr<PaymentTransactionObserver> weak = weak_from_this();
    auto& center = NotificationCenter::defaultCenter();
    for (const char* name : { kSystemReady, IMainViewController::kUserDataUpdatedInEnteringForeground }) {
        // Both notifications ask for a send, but only system_ready opens the gate: a return to the
        // foreground before it leaves m_gameReady as it was, and neither closes the gate again.
        // The string_view compares characters, where two const char* would compare addresses.
        const bool ready = std::string_view(name) == kSystemReady;
        center.addObserver(name, nullptr, this, [weak, ready](const Notification&) {
            if (auto self = weak.lock()) {
                self->m_gameReady = self->m_gameReady || ready;
                self->sendPendingReceipts();
            }
        });
    }
    PurchaseStore::defaultQueue()->setObserver(weak);
}

void PaymentTransactionObserver::paymentQueueUpdatedTransactions(const std::vector<PaymentTransaction>& transactions)
{
    for (const PaymentTransaction& transaction : transactions) {
        switch (transaction.state) {
        case TransactionState::Purchasing: startingTransaction(transaction); break;
        case TransactionState::Purchased: completedTransaction(transaction); break;
        case TransactionState::Failed: failedTransaction(transaction); break;
        case TransactionState::Restored: restoredTransaction(transaction); break;
        // Left alone: no receipt is kept and the transaction is not finished.
        case TransactionState::Deferred: break;
        }
    }
}

void PaymentTransactionObserver::startingTransaction(const PaymentTransaction&) { }

std::shared_ptr<SKProduct_Coder> PaymentTransactionObserver::getProductById(const std::string& productIdentifier)
{
    auto cached = ProductIDCollection::readCache();
    // A missing and an empty cache both ask for a new list, and this call answers none either way;
    // only a later call can find the product. A filled cache that lacks the identifier also
    // answers none, but without asking for a list.
    if (!cached || cached->empty()) {
        if (cached)
            TRACE_LINE(kTraceWarn, "No Valid Products Returned");
        ProductIDCollection::sharedInstance()->loadProductIds();
        return nullptr;
    }
    for (const auto& product : *cached) {
        if (product->productIdentifier == productIdentifier)
            return product;
    }
    return nullptr;
}

void PaymentTransactionObserver::completedTransaction(const PaymentTransaction& transaction)
{
    TRACE_SCOPE(kTraceInfo, "transaction={}, receipt length={}",
        maskedTransactionIdentifier(transaction.transactionIdentifier), transaction.receipt.size());
    // The encoded text is the receipt's identity from here on: m_pending finds duplicates by it,
    // m_inFlight holds it and the server is sent it.
    const std::string receipt = encodeReceiptBase64(transaction.receipt);
    // Delivered again (a new start before its credit was heard): the order was reported once.
    if (!m_pending.contains(receipt))
        reportOrder(transaction);

    // The purchase service keeps the transaction until the server's credit is heard; the receipt
    // is kept here too, so that it is sent whatever the service does meanwhile.
    Status kept = m_pending.add({ transaction.transactionIdentifier, transaction.productIdentifier, receipt });
    // add also succeeds for a receipt already listed, so a transaction delivered again still
    // prompts a send. When the write fails, add has taken the entry back out, and the transaction
    // stays unfinished at the service.
    if (kept)
        sendPendingReceipts();
    else
        TRACE(kTraceErr, "the receipt cannot be kept ({}); the purchase service keeps the transaction", kept.error());
    NotificationCenter::defaultCenter().post(HOGShopBuyItemDataAction::kHideMonetizationActivity, this);
}

void PaymentTransactionObserver::reportOrder(const PaymentTransaction& transaction)
{
    // The price comes from the product cache, so without a product there is no report. The
    // crediting in completedTransaction does not depend on it.
    auto product = getProductById(transaction.productIdentifier);
    if (!product) {
        TRACE_LINE(kTraceWarn, "MonetizationView.getProductsById Error! No Valid Products Returned!");
        return;
    }
    const auto dot = product->productIdentifier.rfind('.');
    if (dot == std::string::npos)
        TRACE_LINE(kTraceErr, "MonetizationView.completedTransaction Error product.productIdentifier!");
    // The gold is the text after the last dot: an identifier ending in ".500" gives "500". Without
    // a dot the report still goes out, with an empty gold text.
    const std::string gold = dot == std::string::npos ? std::string() : product->productIdentifier.substr(dot + 1);
    auto player = ServerSession::of(m_server).user();
    // The price is cut to whole units, not rounded, so 4.99 is reported as "4". Without a player
    // the level is "0".
    if (const auto& partner = ServerSession::of(m_server).game().partner) {
        partner->userOrder("", gold, std::to_string(static_cast<long long>(std::trunc(product->price))), "1",
            std::to_string(player ? player->level() : 0), "1", transaction.transactionIdentifier,
            transaction.transactionIdentifier);
    }
}

void PaymentTransactionObserver::failedTransaction(const PaymentTransaction& transaction)
{
    TRACE_SCOPE(kTraceInfo, "transaction={}, cancelled={}",
        maskedTransactionIdentifier(transaction.transactionIdentifier), transaction.cancelled);
    NotificationCenter::defaultCenter().post(HOGShopBuyItemDataAction::kHideMonetizationActivity, this);
    AlertView::create(BasePanel::panelText(4, kPanelName), BasePanel::panelText(5, kPanelName), {},
        BasePanel::panelText(6, kPanelName))
        ->show();
    // There is no receipt to credit after a failure, so the transaction is finished here and does
    // not wait for the server as a paid one does.
    PurchaseStore::defaultQueue()->finishTransaction(transaction.transactionIdentifier);
    TrackerWrapper::sharedInstance().trackGameActionWithContext(
        kTrackingContext, kGoldFailedAction, true, std::nullopt, true);
}

void PaymentTransactionObserver::restoredTransaction(const PaymentTransaction& transaction)
{
    TRACE_SCOPE(kTraceInfo, "transaction={}", maskedTransactionIdentifier(transaction.transactionIdentifier));
    NotificationCenter::defaultCenter().post(HOGShopBuyItemDataAction::kHideMonetizationActivity, this);
    // A restored transaction is finished without being added to m_pending, so it leads to no
    // credit.
    PurchaseStore::defaultQueue()->finishTransaction(transaction.transactionIdentifier);
}

void PaymentTransactionObserver::sendPendingReceipts()
{
    // One credit at a time: the reply handlers take the receipt they settle from m_inFlight, which
    // can name only one.
    if (m_inFlight || !m_gameReady)
        return;
    const PendingReceipts::Entry* next = m_pending.next(RunLoop::main().now());
    // Nothing is due, though receipts may still be waiting for their time; the wake timer is set
    // again for the earliest of them.
    if (!next) {
        wakeForNextRetry();
        return;
    }
    // This send replaces whatever the timers were waiting for. The reply decides afresh whether a
    // pause or a wake is needed, so a new purchase also cuts a running 60 s pause short.
    for (TimerRef* timer : { &m_retry, &m_wake }) {
        if (*timer) {
            (*timer)->invalidate();
            timer->reset();
        }
    }
    TRACE_LINE(kTraceInfo, "crediting transaction={}, receipt length={}",
        maskedTransactionIdentifier(next->transactionIdentifier), next->receipt.size());
    // Marked before the action starts, so a send asked for during the call returns at once. The
    // copy also outlives the entry, which the reply may remove.
    m_inFlight = next->receipt;
    ServerSession::of(m_server).actions()->execute<AppStorePurchaseAction>(
        kCreditActionId, weak_from_this(), { .receipt = next->receipt });
}

void PaymentTransactionObserver::retryLater()
{
    // A pause already running keeps its end; further unclear outcomes do not push it back.
    if (m_retry)
        return;
    std::weak_ptr<PaymentTransactionObserver> weak = weak_from_this();
    m_retry = RunLoop::main().performAfterDelay(kRetrySeconds, [weak] {
        if (auto self = weak.lock()) {
            // Cleared before sending, because sendPendingReceipts may return early and a fired
            // timer left here would make the next retryLater arm nothing.
            self->m_retry.reset();
            self->sendPendingReceipts();
        }
    });
}

void PaymentTransactionObserver::wakeForNextRetry()
{
    // The old wake is dropped each time, since an entry added, removed or refused meanwhile can
    // change the earliest time.
    if (m_wake) {
        m_wake->invalidate();
        m_wake.reset();
    }
    const std::optional<double> at = m_pending.nextRetryAt();
    if (!at)
        return;
    std::weak_ptr<PaymentTransactionObserver> weak = weak_from_this();
    // With the earliest time at 500 and the clock at 440 the delay is 60 s; a time that has just
    // passed gives 0 and not a negative delay.
    m_wake = RunLoop::main().performAfterDelay(std::max(0.0, *at - RunLoop::main().now()), [weak] {
        if (auto self = weak.lock()) {
            self->m_wake.reset();
            self->sendPendingReceipts();
        }
    });
}

void PaymentTransactionObserver::refused(const std::string& receipt)
{
    const PendingReceipts::Entry* entry = m_pending.find(receipt);
    if (!entry)
        return;
    // Updates the entry in place, so the pointer found above stays valid and the trace below shows
    // the new count. If the write fails, the new waiting time still holds in memory.
    if (Status kept = m_pending.refused(receipt, RunLoop::main().now()); !kept)
        TRACE_LINE(kTraceErr, "the refusal cannot be written: {}", kept.error());
    TRACE_LINE(kTraceWarn, "transaction={} refused {} times; it goes again in {} s",
        maskedTransactionIdentifier(entry->transactionIdentifier), entry->refusals,
        PendingReceipts::backoffAfter(entry->refusals));
}

void PaymentTransactionObserver::executionCompletedWithActionId(int actionId, const Value& object)
{
    if (actionId != kCreditActionId)
        return;
    const std::optional<std::string> credited = std::move(m_inFlight);
    // Moving from an optional leaves it engaged, so this reset is what frees the way; without it
    // sendPendingReceipts would return early from then on.
    m_inFlight.reset();
    NotificationCenter::defaultCenter().post(HOGShopBuyItemDataAction::kHideMonetizationActivity, this);
    // A null reply says nothing about the receipt, so no refusal is counted and the entry stays as
    // it was until the pause ends.
    if (object.isNullish()) {
        TRACE_LINE(kTraceWarn, "Server responds null");
        retryLater();
        return;
    }
    const Value& record = object["dataVO"];
    const Value* sent = record.isKeyed() ? record.find("real_cash") : nullptr;
    const auto cash = sent ? checkedInteger(*sent, NumberRange::nonNegative32()) : Result<std::int64_t>(0);
    if (!cash) {
        // The credit's outcome cannot be read: the receipt stays and waits as a refused one (the
        // server answers a credited receipt again with its gold), the bar keeps what it shows.
        TRACE_LINE(kTraceErr, "the credit's real_cash is no gold: {}; the gold stays as it is", cash.error());
        if (credited)
            refused(*credited);
        sendPendingReceipts();
        return;
    }
    if (credited) {
        // The identifier is copied first, because remove erases the entry that the pointer refers
        // to.
        const PendingReceipts::Entry* entry = m_pending.find(*credited);
        const std::string transaction = entry ? entry->transactionIdentifier : std::string();
        if (Status removed = m_pending.remove(*credited); !removed)
            TRACE_LINE(kTraceErr, "the credited receipt stays listed: {}", removed.error());
        // Credited: the purchase service may let the payment go.
        if (!transaction.empty())
            PurchaseStore::defaultQueue()->finishTransaction(transaction);
    }
    auto player = ServerSession::of(m_server).user();
    if (player && sent) {
        player->beginEdit();
        // The server's figure replaces the gold shown and is not added to it, so hearing the same
        // credit twice does not count it twice. The range check above makes the narrowing cast
        // lossless.
        player->setRealCash(static_cast<std::int32_t>(*cash));
        if (auto game = ServerSession::of(m_server).model<GameModel>())
            game->isPayer = true;
        player->update();
    }
    // Each settled receipt starts the next, so a backlog drains one reply after another without a
    // timer.
    sendPendingReceipts();
}

bool PaymentTransactionObserver::executionFailedWithActionId(int actionId, const Value& object)
{
    if (actionId != kCreditActionId)
        return false;
    const std::optional<std::string> failed = std::move(m_inFlight);
    m_inFlight.reset();
    const Value& error = object["errorVO"];
    const std::int64_t code = error.isKeyed() ? longLongValueOf(error["errCode"]) : 0;
    // Neither an unknown outcome nor a credit the server could not save is a refusal of the
    // receipt: it goes again after the pause.
    const bool again = code == ErrorVO::kUnconfirmedWrite || code == ErrorVO::kNotSaved;
    if (failed && !again) {
        // The server read the receipt and refused it: asking again at once would change nothing.
        refused(*failed);
        // The refused receipt now waits for its step, so this picks another due one or sets the
        // wake timer.
        sendPendingReceipts();
    } else {
        retryLater();
    }
    return false;
}

} // namespace tessaly
