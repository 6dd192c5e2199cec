#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace tessaly {

class ResourceFileOperation;
class RunLoop;

// Runs file operations one at a time on the main run loop, in the order added, each in a later
// turn of the loop than the one that added it. Operations still waiting when the queue goes
// away never run.
class OperationQueue {
public:
    // A null loop means RunLoop::main() at construction.
    explicit OperationQueue(std::shared_ptr<RunLoop> loop = nullptr);
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void addOperation(std::shared_ptr<ResourceFileOperation> operation);
    // Cancels every waiting operation (each reports a failure to its descriptor).
    void cancelAllOperations();
    std::size_t operationCount() const;

private:
    struct State {
        std::vector<std::shared_ptr<ResourceFileOperation>> waiting;
    };
    std::shared_ptr<RunLoop> m_loop;
    std::shared_ptr<State> m_state;
};

} // namespace tessaly
