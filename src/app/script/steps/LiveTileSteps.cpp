/*
 * Gives the script player a state that reads the invite tile manager's existing instance, or
 * reports visible and exists as false when there is none.
 */
#include "app/script/steps/LiveTileSteps.h"

#include "app/script/ScriptContext.h"
#include "app/script/ScriptPlayer.h"
#include "social/InviteTileManager.h"

namespace tessaly {

namespace {

Value liveTileState()
{
    auto tiles = InviteTileManager::existingInstance();
    return tiles ? tiles->state() : Value::dictionary({ { "visible", false }, { "exists", false } });
}

} // namespace

void LiveTileSteps::attach(ScriptPlayer& player)
{
    player.context().setStateProvider(kStateName, liveTileState);
}

} // namespace tessaly
