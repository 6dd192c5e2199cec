// The purchase store's answers as its endpoint sends them: the first byte chooses the product
// list (odd) or the payment answer (even), the rest is the body, served over loopback HTTP.
#include "StoreAnswerServer.h"
#include "foundation/RunLoop.h"
#include "foundation/UrlSession.h"
#include "services/LocalPurchaseStore.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace tessaly;

struct ProductsHeard : ProductsRequestDelegate {
    void productsRequestDidReceiveResponse(
        const std::vector<StoreProduct>& products, const std::vector<std::string>& invalid) override
    {
        for (const StoreProduct& p : products)
            (void)p.productIdentifier.size();
        (void)invalid.size();
    }
    void requestDidFailWithError(const std::string&) override { finished = true; }
    void requestDidFinish() override { finished = true; }
    bool finished = false;
};

struct PaymentsHeard : PaymentQueueObserver {
    void paymentQueueUpdatedTransactions(const std::vector<PaymentTransaction>& transactions) override
    {
        for (const PaymentTransaction& t : transactions)
            if (t.state != TransactionState::Purchasing)
                settled = true;
    }
    bool settled = false;
};

// Runs the loop until the store has heard what it asked, or until nothing it asked is on its way:
// an answer the store keeps waiting on (it asks again after a minute) ends the input at once
// instead of holding it for seconds of wall time.
template <class Done> void settle(Done done)
{
    RunLoop::main().runUntil([&] { return done() || UrlSession::shared().runningCount() == 0; }, 2);
    RunLoop::main().pump(); // what the last pass queued for its handlers
}

// The queue file is written and synced at every payment: on a memory file system when there is
// one, where a sync costs nothing, rather than waiting on a disk at each input.
const std::filesystem::path& folder()
{
    static const std::filesystem::path path = [] {
        std::error_code ignored;
        const std::filesystem::path memory = "/dev/shm";
        const auto base
            = std::filesystem::is_directory(memory, ignored) ? memory : std::filesystem::temp_directory_path();
        auto p = base / ("fuzz-purchase-answers-" + std::to_string(getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    auto& server = fuzz::StoreAnswerServer::shared();
    server.setAnswer(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    const std::filesystem::path queue = folder() / LocalPurchaseStore::kQueueFileName;
    {
        LocalPurchaseStore store([&] { return server.url(); }, queue, [] { return std::string("fuzz-device"); });
        if (data[0] & 1) {
            auto heard = std::make_shared<ProductsHeard>();
            store.requestProducts({ "Cn.gold.10", "Cn.gold.52" }, heard);
            settle([&] { return heard->finished; });
        } else {
            auto heard = std::make_shared<PaymentsHeard>();
            store.setObserver(heard);
            store.addPayment("Cn.gold.10");
            settle([&] { return heard->settled; });
            for (const PaymentTransaction& t : std::vector<PaymentTransaction>(store.unfinished()))
                store.finishTransaction(t.transactionIdentifier);
        }
    }
    std::error_code ignored;
    std::filesystem::remove(queue, ignored);
    return 0;
}
