/*
 * Posts a provider's result to the default notification center, with the provider's own address as
 * the sender.
 */
#include "social/network/KIVProvider.h"

#include "foundation/NotificationCenter.h"
#include "social/network/KIVResult.h"

namespace tessaly {

void KIVProvider::answer(std::string_view providerNotification, const std::shared_ptr<KIVResult>& result) const
{
    // A null result is still posted, carrying a null Value.
    NotificationCenter::defaultCenter().post(providerNotification, senderIdentity(), KIVResult::toValue(result));
}

} // namespace tessaly
