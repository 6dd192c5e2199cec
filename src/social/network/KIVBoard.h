#pragma once

#include "foundation/Value.h"

#include <memory>
#include <string>

namespace tessaly {

// A wall that can be posted to. A record, so that a board travels inside a Value (a provider's
// "boards" entry, the result panels' post).
class KIVBoard : public Record {
public:
    static constexpr const char* kClassName = "KIVBoard";

    std::string boardID;
    // The network that owns the wall; a post goes through exactly this provider.
    int providerType = 16;
    std::string title;

    // A typed object carrying the board, its fields readable as members.
    static Value toValue(const std::shared_ptr<KIVBoard>& board);
    // The board a value carries, or none.
    static std::shared_ptr<KIVBoard> from(const Value& value) { return value.recordAs<KIVBoard>(); }
};

} // namespace tessaly
