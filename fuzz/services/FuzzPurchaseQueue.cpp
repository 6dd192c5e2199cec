// The purchase store's queue file of unfinished transactions, read at start and delivered to the
// observer.
#include "foundation/RunLoop.h"
#include "services/LocalPurchaseStore.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace tessaly;

// Adds up the lengths of both strings of each delivered transaction, so the observer reads what it
// was handed.
struct Heard : PaymentQueueObserver {
    void paymentQueueUpdatedTransactions(const std::vector<PaymentTransaction>& transactions) override
    {
        for (const PaymentTransaction& t : transactions)
            count += t.receipt.size() + t.transactionIdentifier.size();
    }
    std::size_t count = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::filesystem::path folder = [] {
        auto p = std::filesystem::temp_directory_path() / ("fuzz-purchase-queue-" + std::to_string(getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    // The folder's path is chosen once per process, so whatever the previous input left there is
    // cleared before this input's file is written.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / LocalPurchaseStore::kQueueFileName;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the store opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    {
        // No service address: nothing is asked of the network.
        LocalPurchaseStore store([] { return std::string(); }, file, [] { return std::string("fuzz-device"); });
        auto heard = std::make_shared<Heard>();
        store.setObserver(heard);
        // A fixed number of passes, not a wait for a delivery: a file that yields no transaction
        // ends as soon as any other.
        for (int i = 0; i < 4; ++i)
            RunLoop::main().pump();
        // Walks a copy, so the loop does not depend on what finishTransaction does to the store's
        // own list.
        for (const PaymentTransaction& t : std::vector<PaymentTransaction>(store.unfinished()))
            store.finishTransaction(t.transactionIdentifier);
    }
    return 0;
}
