#pragma once

namespace tessaly {

class ActionManager;
class RecordRegistry;

// The record classes of the game model subsystem (definitions, levels, chapters and scenes,
// users, rules, upgrades), each under its class name.
void registerModelRecords(RecordRegistry& registry);
// Its actions: the decoration-text loader and the garden like.
void registerModelActions(ActionManager& manager);

} // namespace tessaly
