/*
 * Runs one read and reports its outcome once: start reads and calls done, and finished_ keeps a
 * later start or cancel from reporting again.
 */
#include "AssetManager/ResourceFileOperation.h"

#include "AssetManager/ResourceLoadDescriptor.h"

namespace tessaly {

ResourceFileOperation::ResourceFileOperation(std::weak_ptr<ResourceLoadDescriptor> descriptor)
    : _pLoadDescriptor(std::move(descriptor))
{
}

void ResourceFileOperation::start()
{
    if (finished_ || m_cancelled)
        return;
    executing_ = true;
    _pData = read();
    done();
}

void ResourceFileOperation::done()
{
    if (finished_)
        return;
    executing_ = false;
    finished_ = true;
    if (auto descriptor = _pLoadDescriptor.lock()) {
        if (_pData)
            descriptor->onLoadSuccess(*_pData);
        else
            descriptor->onLoadFailure(LoadFailure::Failed);
    }
}

void ResourceFileOperation::cancel()
{
    // Before a read there are no bytes, so done reports Failed; after a completed start it returns
    // at once.
    done();
    m_cancelled = true;
}

} // namespace tessaly
