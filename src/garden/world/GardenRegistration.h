#pragma once

namespace tessaly {

class ActionManager;
class RecordRegistry;

// The garden's layout records join the registry the gateway decodes with.
void registerGardenRecords(RecordRegistry& registry);
// The garden builder's actions, under their class names; the decoration load replaces any
// stand-in registered before.
void registerGardenActions(ActionManager& manager);

} // namespace tessaly
