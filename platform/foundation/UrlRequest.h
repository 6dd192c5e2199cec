#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaly {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// Finds a header by name, ignoring ASCII case; the first match wins.
std::optional<std::string> findHeader(const HttpHeaders& headers, std::string_view name);

// What to send. Headers keep their order; setHeader replaces every header of that name.
struct UrlRequest {
    std::string url;
    std::string method = "GET";
    HttpHeaders headers;
    std::vector<std::uint8_t> body;
    // Seconds without any progress (no response head, no data) before the request fails as timed
    // out; measured on the run loop's clock. 0 or less: no timeout of our own.
    double timeoutSeconds = 60;
    // Seconds from the start for the whole reply, however steadily it comes (a reply dripped a
    // byte at a time never stalls); on the run loop's clock. 0 or less: no such bound.
    double deadlineSeconds = 0;

    UrlRequest() = default;
    explicit UrlRequest(std::string address, std::string verb = "GET")
        : url(std::move(address))
        , method(std::move(verb))
    {
    }

    void setHeader(std::string_view name, std::string value);
    void addHeader(std::string name, std::string value) { headers.emplace_back(std::move(name), std::move(value)); }
    std::optional<std::string> header(std::string_view name) const { return findHeader(headers, name); }
    void setBody(std::string_view text) { body.assign(text.begin(), text.end()); }
};

// The head of an HTTP response: any status, 404 and 500 included, is a response, not a failure.
struct UrlResponse {
    std::string url; // the address that answered (after followed redirects)
    int status = 0;
    HttpHeaders headers;

    std::optional<std::string> header(std::string_view name) const { return findHeader(headers, name); }
    // Content-Length when the server sent one, else -1.
    std::int64_t expectedContentLength() const;
};

// Why a request produced no complete response.
struct UrlError {
    enum class Kind {
        TimedOut,
        CannotConnect, // resolve or connect failed
        ConnectionLost, // closed early, nothing or part of the reply received
        SecureConnectionFailed, // TLS handshake or certificate check
        TooManyRedirects,
        BadUrl,
        Other,
    };
    Kind kind = Kind::Other;
    std::string message;
};

} // namespace tessaly
