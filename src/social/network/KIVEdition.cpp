/*
 * Builds a provider mask from the network switches of a rules record, either a given one or a
 * fresh one on which the client rule has just run.
 */
#include "social/network/KIVEdition.h"

#include "server/vo/GameRulesVO.h"
#include "social/network/KIV.h"

namespace tessaly {

int KIVEdition::allowedProviders(const GameRulesVO& rules)
{
    int mask = 0;
    if (rules.isFacebookEnable)
        mask |= KIV::kFacebook;
    // One switch covers both address book bits: 2 | 32 = 34.
    if (rules.isContactsEnable)
        mask |= KIV::kAddressBook | KIV::kAddressBook2;
    if (rules.isOpenFientEnable)
        mask |= KIV::kOpenFeint;
    if (rules.isGamecenterEnable)
        mask |= KIV::kGameCenter;
    return mask;
}

int KIVEdition::allowedProviders(const std::string& languageFolder, bool isPadDevice, bool isLowResolutionPhone)
{
    GameRulesVO rules;
    rules.applyClientNetworkRule(languageFolder, isPadDevice, isLowResolutionPhone);
    return allowedProviders(rules);
}

} // namespace tessaly
