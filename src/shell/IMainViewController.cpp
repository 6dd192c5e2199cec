#include "shell/IMainViewController.h"

namespace tessaly {

namespace {

IMainViewController::Provider& provider()
{
    static IMainViewController::Provider slot;
    return slot;
}

} // namespace

std::shared_ptr<IMainViewController> IMainViewController::shared()
{
    return provider() ? provider()() : nullptr;
}

void IMainViewController::setProvider(Provider next)
{
    provider() = std::move(next);
}

} // namespace tessaly
