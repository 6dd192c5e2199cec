#pragma once

#include <memory>
#include <string>

namespace tessaly {

class KIVBoard;
class KIVUser;

// The text of a wall post or of an invitation.
class KIVPostInfo {
public:
    // Dated now on the main run loop's clock.
    KIVPostInfo();

    std::shared_ptr<KIVUser> author;
    std::string subject; // an e-mail invitation's subject
    std::string body; // an e-mail's HTML body, a text message, a friend request
    std::string linkURL;
    std::string imageURL;
    std::string linkTitle;
    std::string linkBody;
    double date = 0; // seconds since 1970
    // The wall to post to; none names no provider.
    std::shared_ptr<KIVBoard> board;
};

} // namespace tessaly
