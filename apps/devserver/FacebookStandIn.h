#pragma once

#include "ContentFolder.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessaly::devserver {

// The Facebook service of the "zh_tw/" edition, for the client's local Facebook client, under
// /fb/ (the accounts come from the content's facebook/accounts.json):
//   GET  /fb/authorize?client_id=&scope=   a login-return URL "fb<app>://authorize#access_token=
//                                          ...&expires_in=..." (or "?error_reason=user_denied")
//   GET|POST /fb/graph/<path>              the Graph paths the provider uses, with the token
//   GET  /fb/dialog/apprequests?to=&message=  "fbconnect://success?request=<id>&to%5B0%5D=..."
// A Graph call or dialog without the current token is refused with an OAuth error. Thread-safe.
class FacebookStandIn {
public:
    using Json = nlohmann::json;
    using Entry = nlohmann::ordered_json; // a request-log entry
    using Parameters = std::vector<std::pair<std::string, std::string>>;
    struct Answer {
        int status = 200;
        std::string contentType = "application/json";
        std::string body;
    };

    static constexpr std::int64_t kTokenLifetime = 60 * 60 * 24;

    explicit FacebookStandIn(const ContentFolder& content);

    // `path` is the part after "/fb". Writes what the request did into the log entry ("facebook":
    // "login", "post", "like", "request", ...) and keeps the token out of it.
    Answer answer(const std::string& method, const std::string& path, const Parameters& parameters, Entry& entry);

    // Control: the current token stops working; the next authorize is cancelled by the player.
    void expireToken();
    void cancelNextAuthorize();
    // The application id of the accounts file; none without one.
    std::optional<std::string> applicationId() const;

private:
    Answer graph(const std::string& method, const std::string& path, const Parameters& parameters, Entry& entry);
    Answer dialog(const std::string& action, const Parameters& parameters, Entry& entry);
    std::optional<Json> accounts() const;
    std::optional<Json> account(const Json& accounts, const std::string& id) const;
    bool tokenValid(const Parameters& parameters) const;

    const ContentFolder& m_content;
    mutable std::mutex m_mutex;
    std::string m_token;
    bool m_cancelNext = false;
    std::uint64_t m_nextId = 55;
};

} // namespace tessaly::devserver
