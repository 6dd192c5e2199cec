#pragma once

#include "server/vo/RecordFields.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tessaly {

// One request of the player's inbox: a neighbour request, a gift, a challenge or a material
// request, under the server's names. The inbox lists keep each request as a dictionary of these
// keys (see entry()), so the cells, the challenge list and the answers read one shape. An inbox
// may hold thousands of gifts: the entries share one key list, and each keeps nothing of the
// reply it came in (keptSender).
class RequestInboxVO : public Record {
public:
    static constexpr const char* kClassName = "RequestInboxVO";
    // Request kinds.
    static constexpr int kNeighbourRequest = 0;
    static constexpr int kGift = 1;
    static constexpr int kChallenge = 4;
    static constexpr int kMaterialRequest = 5;
    // The client's answer state ("inProgess"): none, sent, done.
    static constexpr int kNotAnswered = 0;
    static constexpr int kAnswerSent = 1;
    static constexpr int kAnswerDone = 2;
    static constexpr const char* kInProgressKey = "inProgess";
    static constexpr const char* kSenderKey = "sender";

    RequestInboxVO() = default;
    explicit RequestInboxVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<RequestInboxVO>& fields();
    // The request as an inbox list entry: every field under its server key (in the order of
    // fields()), then "inProgess"; the sender as sent, or `sender` given.
    Value entry() const;
    Value entry(const Value& keptSender) const;
    // The key list every entry shares.
    static const std::shared_ptr<const Dictionary::Names>& entryNames();
    // The sender as an inbox keeps it: its user record alone, copied out of the reply (whose values
    // live in blocks that any value made of them keeps whole), one record for each sender's
    // requests (`kept`, by user id, across one reply's requests). A sender sent without a record
    // is copied as it is.
    static Value keptSender(const Value& sender, std::map<std::string, Value>& kept);

    std::int32_t request_id = 0;
    std::int32_t request_type = 0;
    std::int32_t gift_type = 0;
    std::int32_t gift_id = 0;
    std::int32_t gift_key = 0;
    bool canReturnFavor = false;
    std::optional<std::string> create_date;
    std::optional<std::string> create_date_timstamp;
    std::int32_t mission_id = 0;
    std::optional<std::string> mission_title;
    std::int32_t mission_score = 0;
    std::int32_t material_id = 0;
    std::optional<std::string> thumb_url;
    std::optional<std::string> message;
    std::optional<std::string> fragment_key;
    std::optional<std::string> wonder_key;
    std::int32_t status = 0;
    bool wonder_complete = false;
    std::int32_t amountRewarded = 0;
    std::int32_t inProgess = kNotAnswered; // client only
    Value sender; // a CommunityUserVO
};

} // namespace tessaly
