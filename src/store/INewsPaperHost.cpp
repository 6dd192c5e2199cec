#include "store/INewsPaperHost.h"

#include <utility>

namespace tessaly {

namespace {

std::shared_ptr<INewsPaperHost>& newsPaperHostSlot()
{
    static std::shared_ptr<INewsPaperHost> host;
    return host;
}

} // namespace

std::shared_ptr<INewsPaperHost> INewsPaperHost::installed()
{
    return newsPaperHostSlot();
}

std::shared_ptr<INewsPaperHost> INewsPaperHost::install(std::shared_ptr<INewsPaperHost> host)
{
    return std::exchange(newsPaperHostSlot(), std::move(host));
}

} // namespace tessaly
