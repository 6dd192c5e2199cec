// The file of paid receipts not yet credited, read at start; a broken one is kept aside.
#include "store/PendingReceipts.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tessaly;
    static const std::filesystem::path folder = [] {
        auto p = std::filesystem::temp_directory_path() / ("fuzz-pending-receipts-" + std::to_string(getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / PendingReceipts::kFileName;
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    PendingReceipts receipts(file);
    if (const PendingReceipts::Entry* next = receipts.next()) {
        const std::string id = next->transactionIdentifier;
        (void)receipts.holdUntilNextStart(id);
        (void)receipts.contains(id);
        (void)receipts.remove(id);
    }
    return 0;
}
