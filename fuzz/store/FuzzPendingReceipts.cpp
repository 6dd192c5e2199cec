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
    if (const PendingReceipts::Entry* next = receipts.next(1.0e9)) {
        const std::string receipt = next->receipt;
        (void)receipts.refused(receipt, 1.0e9);
        (void)receipts.nextRetryAt();
        (void)receipts.contains(receipt);
        (void)receipts.remove(receipt);
    }
    // What was written back reads as it was kept.
    PendingReceipts again(file);
    (void)again.entries();
    return 0;
}
