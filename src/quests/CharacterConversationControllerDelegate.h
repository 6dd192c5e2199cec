#pragma once

#include "foundation/Value.h"

namespace tessaly {

// Told when a character dialogue has closed, with the data it was opened with and its type:
// 0 and 1 for the dialogues before and after a hidden-object scene, 10000 and 10001 for a
// quest's introduction and conclusion.
class CharacterConversationControllerDelegate {
public:
    virtual ~CharacterConversationControllerDelegate() = default;
    virtual void viewClosed(const Value& data, int type) { }
};

} // namespace tessaly
