/*
 * Wraps a board in a typed value with three readable members and the record itself; no board gives
 * an empty value.
 */
#include "social/network/KIVBoard.h"

namespace tessaly {

Value KIVBoard::toValue(const std::shared_ptr<KIVBoard>& board)
{
    if (!board)
        return {};
    Dictionary members;
    members.set("boardID", board->boardID);
    members.set("providerType", board->providerType);
    members.set("title", board->title);
    return Value::object(kClassName, std::move(members), board);
}

} // namespace tessaly
