#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class ResourceLoadDescriptor;

// A file read on behalf of a load descriptor, run by the stream manager's operation queue on the
// main thread: start reads the bytes and done hands them (or the failure) to the descriptor, once.
// A cancelled operation reports a failure. A descriptor that has gone hears nothing.
class ResourceFileOperation {
public:
    virtual ~ResourceFileOperation() = default;
    ResourceFileOperation(const ResourceFileOperation&) = delete;
    ResourceFileOperation& operator=(const ResourceFileOperation&) = delete;

    void start();
    void cancel();

    bool isConcurrent() const { return true; }
    bool isExecuting() const { return executing_; }
    bool isFinished() const { return finished_; }
    bool isCancelled() const { return m_cancelled; }
    // The bytes read; none until read or when nothing could be read.
    const std::optional<std::vector<std::uint8_t>>& data() const { return _pData; }

protected:
    explicit ResourceFileOperation(std::weak_ptr<ResourceLoadDescriptor> descriptor);
    virtual std::optional<std::vector<std::uint8_t>> read() = 0;
    void done();

    std::weak_ptr<ResourceLoadDescriptor> _pLoadDescriptor; // not owned
    std::optional<std::vector<std::uint8_t>> _pData;
    bool executing_ = false;
    bool finished_ = false;
    bool m_cancelled = false;
};

} // namespace tessaly
