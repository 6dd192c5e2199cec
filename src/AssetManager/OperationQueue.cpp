/*
 * Keeps the waiting operations in a shared state and posts one run-loop task per operation. A task
 * starts its operation only if it still finds it in the waiting list, which is how cancelling
 * reaches tasks already posted.
 */
#include "AssetManager/OperationQueue.h"

#include "AssetManager/ResourceFileOperation.h"
#include "foundation/RunLoop.h"

#include <algorithm>

namespace tessaly {

OperationQueue::OperationQueue(std::shared_ptr<RunLoop> loop)
    : m_loop(loop ? std::move(loop) : RunLoop::mainShared())
    , m_state(std::make_shared<State>())
{
}

OperationQueue::~OperationQueue() = default;

void OperationQueue::addOperation(std::shared_ptr<ResourceFileOperation> operation)
{
    if (!operation)
        return;
    m_state->waiting.push_back(operation);
    // Weak, so that a posted task does not keep the state alive after the queue has gone.
    std::weak_ptr<State> weakState = m_state;
    m_loop->performOnMain([weakState, operation] {
        auto state = weakState.lock();
        if (!state)
            return;
        auto it = std::find(state->waiting.begin(), state->waiting.end(), operation);
        if (it == state->waiting.end())
            return; // cancelled meanwhile
        state->waiting.erase(it);
        operation->start();
    });
}

void OperationQueue::cancelAllOperations()
{
    // The list is moved out first, because cancel reports to descriptors, and their reaction may
    // add operations during the loop.
    auto waiting = std::move(m_state->waiting);
    m_state->waiting.clear();
    for (auto& operation : waiting)
        operation->cancel();
}

std::size_t OperationQueue::operationCount() const
{
    return m_state->waiting.size();
}

} // namespace tessaly
