#pragma once

namespace tessaly::devserver {

// Cuts the server side of one TCP connection, found by its two ports, so the client sees it
// close without a byte of response. The HTTP library gives a handler no socket, only the ports.
// Answers whether a connection was found.
bool dropConnection(int localPort, int remotePort);

} // namespace tessaly::devserver
