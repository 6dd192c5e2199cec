/*
 * Reports the live invite tile's state to scripts.
 */
#include "script/steps/LiveTileSteps.h"

#include "script/ScriptContext.h"
#include "script/ScriptPlayer.h"
#include "social/InviteTileManager.h"

namespace tessaly {

namespace {

Value liveTileState()
{
    // Before the tile's manager exists, the state still answers, with both flags false.
    auto tiles = InviteTileManager::existingInstance();
    return tiles ? tiles->state() : Value::dictionary({ { "visible", false }, { "exists", false } });
}

} // namespace

void LiveTileSteps::attach(ScriptPlayer& player)
{
    player.context().setStateProvider(kStateName, liveTileState);
}

} // namespace tessaly
