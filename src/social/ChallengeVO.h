#pragma once

#include "server/vo/RecordFields.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tessaly {

// A challenge received, as the challenge replies send it: the other player, the score to beat on
// a mission, and the id the accept and decline calls name.
class ChallengeVO : public Record {
public:
    static constexpr const char* kClassName = "ChallengeVO";

    ChallengeVO() = default;
    explicit ChallengeVO(const KeyedDecoder& decoder);
    static const RecordFieldTable<ChallengeVO>& fields();

    // The challenge as a challenge-list entry: its own keys, and the keys an inbox challenge
    // carries ("mission_id", "mission_title", "mission_score", "request_id", "sender" {"uid",
    // "play_id"}), so the list reads alike whichever reply filled it.
    Value entry() const;

    std::optional<std::string> playID; // "play_id"
    std::int32_t avatarID = 0; // "avatar_id"
    std::int32_t score = 0;
    std::optional<std::string> missionName; // "mission_name"
    std::optional<std::string> uid;
    std::int32_t missionID = 0; // "mission_id"
    std::int32_t sceneID = 0; // "scene_id"
    std::int32_t challengeID = 0; // "challenge_id"
};

} // namespace tessaly
