#pragma once

namespace tessaly {

// Widens the accept queue of this process's listening socket on `port` (IPv4) to the system's
// maximum. The local servers' HTTP library listens with a backlog of 5 and offers no setting for
// it: a client that opens many connections at once (every text file, a garden's art) would see the
// kernel drop those past the queue, each waiting a second for its connect to be resent. Call it
// after binding; a socket already listening takes the new length.
void widenListenBacklog(int port);

} // namespace tessaly
