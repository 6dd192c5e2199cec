#pragma once

#include <memory>

namespace tessaly {

class RecordRegistry;

// Registers the record classes of the server gateway (the error record, and later the models'
// records) with the registry that decodes replies.
void registerServerRecords(RecordRegistry& registry);

// The program's registry of record classes that replies may instantiate, created on first use
// with the gateway's own records; each subsystem's registration function adds to it at start.
std::shared_ptr<RecordRegistry> sharedRecordRegistry();

} // namespace tessaly
