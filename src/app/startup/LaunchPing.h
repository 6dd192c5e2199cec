#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// The one-time report of the first launch to the ad network's conversion service. It sends
// only the hash of the per-installation identifier, and leaves the caches marker once a
// non-empty 200 reply came back; until then each launch tries again.
class LaunchPing {
public:
    static constexpr const char* kMarker = "admob_app_open";

    struct Request {
        std::string address; // empty: no ping
        std::string appId;
        std::string installationIdentifier;
        std::filesystem::path cachesFolder;
        double timeoutSeconds = 30;
    };

    // Upper-case MD5 hex of the identifier's bytes; nothing for an empty identifier.
    static std::optional<std::string> hashedISU(std::string_view identifier);
    // "<address>/f0?isu=<hash>&md5=1&app_id=<app id>".
    static std::string pingURL(std::string_view address, std::string_view hashed, std::string_view appId);
    // Synchronous; answers whether the marker now exists.
    static bool reportAppOpenToAdMob(const Request& request);
    // On a thread of its own, fire and forget.
    static void start(Request request);
};

} // namespace tessaly
