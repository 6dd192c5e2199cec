#pragma once

namespace tessaly {

class ActionManager;
class RecordRegistry;

// The record classes of the game model subsystem (definitions, levels, chapters and scenes,
// users, rules, upgrades), each under its class name.
void registerModelRecords(RecordRegistry& registry);
// Its actions: the start-up loaders (bootstrap, decoration texts, stories), the player refresh,
// the shop's buy and sell, and the garden like.
void registerModelActions(ActionManager& manager);

} // namespace tessaly
