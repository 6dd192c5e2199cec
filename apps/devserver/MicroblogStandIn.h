#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessaly::devserver {

// The microblog service of the "zh_cn/" edition, for the client's microblog client, under /mb/:
//   POST /mb/login                      {"access_token", "expires_in"}: a new login for a
//                                       form with "client_id" and "client_secret" (401 without
//                                       them); it sets the session cookie "mb_session" and the
//                                       lasting cookie "mb_device"
//   POST /mb/statuses/upload?status=    the picture's bytes as the body, the token in
//                                       "Authorization: OAuth2 <token>"; refused (401) without
//                                       the current token
// A post's text and picture (size, MD5 and the bytes in base64) go into the request log; the
// token and the application's secret never do. Thread-safe.
class MicroblogStandIn {
public:
    using Entry = nlohmann::ordered_json; // a request-log entry
    struct Answer {
        int status = 200;
        std::string contentType = "application/json";
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
    };

    static constexpr std::int64_t kTokenLifetime = 60 * 60 * 24;

    // `path` is the part after "/mb".
    Answer answer(const std::string& method, const std::string& path, const std::string& status,
        const std::string& authorization, const std::string& body, Entry& entry);

    // Control: the current login stops working.
    void expireToken();

private:
    std::mutex m_mutex;
    std::string m_token;
    std::uint64_t m_logins = 0;
};

} // namespace tessaly::devserver
