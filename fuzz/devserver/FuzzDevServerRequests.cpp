// The local server's reading of requests: query strings and form bodies, the control and store
// endpoints' JSON bodies and the remoting gateway's requests, sent over loopback HTTP to a server
// in this process. The first byte chooses the endpoint, the rest is the query or the body.
// TESSALY_FUZZ_CONTENT names a content folder (build/default/content) for the gateway's answers;
// without it the server has no fixtures and answers every command with an error record.
#include "DevServer.h"

#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace tessaly::devserver;

struct Harness {
    Harness()
    {
        DevServerSettings settings;
        const char* content = std::getenv("TESSALY_FUZZ_CONTENT");
        if (content && *content) {
            settings.contentRoots.push_back(content);
        } else {
            const auto empty = std::filesystem::temp_directory_path() / ("fuzz-devserver-" + std::to_string(getpid()));
            std::filesystem::create_directories(empty);
            settings.contentRoots.push_back(empty);
        }
        settings.quiet = true;
        settings.serverTime = 1'300'000'000;
        server = std::make_unique<DevServer>(settings);
        if (!server->start())
            std::abort();
        client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
        client->set_keep_alive(true);
    }

    std::unique_ptr<DevServer> server;
    std::unique_ptr<httplib::Client> client;
};

struct Endpoint {
    const char* path;
    const char* contentType; // null: a GET with the input as its query
};

constexpr Endpoint kEndpoints[] = {
    { "/gateway?", nullptr },
    { "/fb/oauth/access_token", "application/x-www-form-urlencoded" },
    { "/amf", "application/x-amf" },
    { "/_control/fault", "application/json" },
    { "/_control/release", "application/json" },
    { "/_control/settings", "application/json" },
    { "/store/pay", "application/json" },
    { "/_control/store/next", "application/json" },
    { "/_control/player", "application/json" },
    { "/store/products?ids=", nullptr },
    { "/store/unfinished?device_id=", nullptr },
    { "/store/finish", "application/json" },
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // Never destroyed: the server's workers run until the process ends.
    static Harness* harness = new Harness;
    const Endpoint& endpoint = kEndpoints[data[0] % std::size(kEndpoints)];
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (endpoint.contentType)
        harness->client->Post(endpoint.path, rest, endpoint.contentType);
    else
        harness->client->Get(endpoint.path + rest);
    // What a control body changed does not outlive its input: no fault, hold or setting lingers.
    harness->server->faults().clear();
    harness->server->holds().releaseAll();
    harness->server->setClientVersions(std::nullopt);
    return 0;
}
