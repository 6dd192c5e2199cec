#pragma once

#include "ContentBuilder.h"
#include "foundation/Value.h"

namespace tessaly::content {

// The game server's replies to the start-up loads of the social, newspaper, gift, request, A/B
// and upgrade-material services (the quests' are DemoQuests'): small Chinese demo records, enough for the start-up to
// run every load against the local server.
class DemoStartupReplies {
public:
    static Value friendsReply();
    // A friends reply whose neighbour list has this many entries (the player among them).
    static Value friendsReplyWith(int entries);
    static Value newspaperReply();
    static Value giftsReply();
    static Value requestsReply();
    // "museum.load" keeps every neighbour's garden under "gardens" (uid -> the reply's dataVO).
    static Value gardensReply();
    static Value abTestReply();
    static Value materialsReply();
    static Value decorationsReply();
    static Value xpromoReply();
    static Value communityOnNetworkReply();

    // "replies/<command>.json" for each of them.
    static Status addTo(ContentBuilder& builder);
};

} // namespace tessaly::content
