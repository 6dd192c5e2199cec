#pragma once

#include "foundation/Result.h"

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace tessaly::isoview {

// A tessaly-devserver child serving a content folder on a free port of 127.0.0.1, for as long as
// this object lives.
class LocalServer {
public:
    LocalServer() = default;
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    // `program` is the server executable; answers once the server has said its address.
    Status start(const std::filesystem::path& program, const std::filesystem::path& contentFolder);
    void stop();
    const std::string& baseUrl() const { return m_baseUrl; }

    // The server beside this program (both land in the build's bin folder), or $TESSALY_DEVSERVER.
    static std::filesystem::path besideThisProgram();

private:
    pid_t m_pid = -1;
    std::string m_baseUrl;
};

} // namespace tessaly::isoview
