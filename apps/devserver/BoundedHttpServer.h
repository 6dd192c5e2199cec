#pragma once

#include "RequestHead.h"

#include <httplib.h>

#include <functional>
#include <string_view>

namespace tessaly::devserver {

// The HTTP library's server with the request head read by us: each connection's head is read
// within RequestHeadLimits and judged before the library parses, decodes or routes a byte of
// it. A head past a limit is answered (414 or 400, the reason as the body), reported to
// `onRefused` and the connection closed; a sound one, with whatever of the body came along, is
// handed to the library's own request processing. One request per connection.
class BoundedHttpServer : public httplib::Server {
public:
    // `requestLineStart`: the first bytes of the refused request line as received.
    using RefusalListener = std::function<void(const HeadRefusal& refusal, std::string_view requestLineStart)>;

    BoundedHttpServer(RequestHeadLimits limits, RefusalListener onRefused);

private:
    bool process_and_close_socket(socket_t socket) override;
    void answerRefusal(socket_t socket, const HeadRefusal& refusal);

    RequestHeadLimits m_limits;
    RefusalListener m_onRefused;
};

} // namespace tessaly::devserver
