#include "social/FriendModel.h"

namespace tessaly {

std::shared_ptr<FriendModel> FriendModel::sharedInstance()
{
    static const auto model = std::make_shared<FriendModel>();
    return model;
}

} // namespace tessaly
