#pragma once

#include "ContentBuilder.h"
#include "foundation/Value.h"
#include "server/ServerCommands.h"

#include <span>
#include <string>
#include <utility>

namespace tessaly::content {

// The game server's canned records for the demo: the meta data, the bootstrap record (levels,
// building definitions, game rules, a player with a small garden and inventory) and the stories.
// Records are typed objects under the client's record class names, with the server's field names
// and the server's habits (numbers sent as text where the client reads objects).
class DemoGameData {
public:
    static Value levels();
    // The experience a player needs for a level (1 needs none).
    static int requiredExperience(int level);
    static Value decorationDefinitions();
    static Value gameRules();
    static Value user();
    static Value placedBuildings();
    static Value inventory();
    static Value bootstrapRecord();
    // The same player on a garden of 8 x 8 (the starting size), for the expansion tests.
    static Value smallGardenBootstrapRecord();
    static Value storiesRecord();
    static Value metaDataPayload();

    // The reply fixtures: the members of each command's reply envelope.
    static Value metaDataReply();
    static Value bootstrapReply();
    static Value smallGardenBootstrapReply();
    static Value storiesReply();
    static Value userReply();

    // "replies/<command>.json" for each of them, in the JSON form of AMF values.
    static Status addTo(ContentBuilder& builder);
    static Result<std::string> toFixtureJson(const Value& reply);
    // Each reply as the local server's fixture "<command>.json"; only a command of the table has one.
    static Status addReplies(ContentBuilder& builder, std::span<const std::pair<ServerCommand, Value>> replies);

    // The player's identity in the demo.
    static constexpr const char* kUserId = "10001";
    static constexpr int kCatalogAssetsVersion = 1;
    static constexpr int kXmlVersion = 1;
};

} // namespace tessaly::content
