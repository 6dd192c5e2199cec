#pragma once

#include <memory>

namespace tessaly {

class RecordRegistry;

// Registers the record classes of the server gateway and its models (the error record, the
// definitions, chapters, users, rules, and the player, shop, bootstrap and stories replies) with
// the registry that decodes replies.
void registerServerRecords(RecordRegistry& registry);

// The program's registry of record classes that replies may instantiate, created on first use
// with the gateway's own records; each subsystem's registration function adds to it at start.
std::shared_ptr<RecordRegistry> sharedRecordRegistry();

} // namespace tessaly
