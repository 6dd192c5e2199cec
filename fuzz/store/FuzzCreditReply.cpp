// The credit's reply ("credit.appStorePurchase", in the JSON form of AMF values): its gold taken by
// the purchase observer, and the player's figures of a reply's "questVOs" checked and taken in. A
// figure that is none (a word, an object, a bound of 32 bits) leaves the player's as they were.
#include "JsonReply.h"
#include "foundation/ApplicationHome.h"
#include "foundation/StandaloneSessions.h"
#include "server/player/ReplyFigures.h"
#include "server/player/UserModel.h"
#include "store/PaymentTransactionObserver.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tessaly;
    // A home of its own: the observer reads the pending receipts of the current one.
    static const bool homed = [] {
        auto root = std::filesystem::temp_directory_path() / ("fuzz-credit-reply-" + std::to_string(getpid()));
        std::filesystem::create_directories(root);
        ApplicationHome::install(std::make_shared<ApplicationHome>(root));
        return true;
    }();
    (void)homed;
    auto reply = fuzz::jsonReply(data, size);
    if (!reply)
        return 0;
    StandaloneSessions standalone;
    (void)ReplyFigureRules::refusedQuestProgress((*reply)["questVOs"]);
    if (auto player = UserModel::shared()) {
        player->updateUserData((*reply)["questVOs"]);
        (void)player->energy();
    }
    auto observer = std::make_shared<PaymentTransactionObserver>();
    observer->executionCompletedWithActionId(PaymentTransactionObserver::kCreditActionId, *reply);
    (void)observer->executionFailedWithActionId(PaymentTransactionObserver::kCreditActionId, *reply);
    if (auto player = UserModel::shared())
        (void)player->realCash();
    return 0;
}
