#include "services/MicroblogClient.h"

namespace tessaly {

std::shared_ptr<MicroblogClient> MicroblogClient::sharedInstance()
{
    static const auto client = std::make_shared<MicroblogClient>();
    return client;
}

bool MicroblogClient::postStatus(const std::string& text, const std::string& pictureURL)
{
    if (!m_loggedIn)
        return false;
    m_posts.push_back({ text, pictureURL });
    return true;
}

} // namespace tessaly
