/*
 * Answers a login and a picture upload in place of a microblog service, holding one token at a
 * time. A login stores a fresh token in m_token, so an earlier token stops working at once; an
 * upload must send that token back, and expireToken clears it so that later uploads get 401 until
 * the next login. Both methods lock m_mutex because they share the token and the login counter.
 * The caller's entry is filled in as the call is judged, so a refused call also leaves its reason
 * there.
 */
#include "MicroblogStandIn.h"

#include "foundation/Md5.h"

#include <algorithm>
#include <random>

namespace tessaly::devserver {

namespace {

constexpr const char* kAuthorizationScheme = "OAuth2 ";

std::string base64(const std::string& bytes)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned n = (unsigned(std::uint8_t(bytes[i])) << 16) | (unsigned(std::uint8_t(bytes[i + 1])) << 8)
            | unsigned(std::uint8_t(bytes[i + 2]));
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    if (i < bytes.size()) {
        unsigned n = unsigned(std::uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            n |= unsigned(std::uint8_t(bytes[i + 1])) << 8;
        // One or two bytes are left over, and the missing ones count as zero bits. One byte "M"
        // gives "TQ==", two bytes "Ma" give "TWE=".
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// A form field's value (not decoded: presence is all the stand-in checks).
std::string microblogFormField(const std::string& form, const std::string& name)
{
    std::size_t start = 0;
    while (start <= form.size()) {
        const auto end = std::min(form.find('&', start), form.size());
        const std::string pair = form.substr(start, end - start);
        // Matching the name together with its "=" keeps "client_id" from matching "client_id2=x".
        // A field that is absent and one that is present but empty both give an empty string, so
        // the login refuses both alike.
        if (pair.compare(0, name.size() + 1, name + "=") == 0)
            return pair.substr(name.size() + 1);
        start = end + 1;
    }
    return {};
}

std::string errorBody(const std::string& message)
{
    return nlohmann::json { { "error", message } }.dump();
}

} // namespace

MicroblogStandIn::Answer MicroblogStandIn::answer(const std::string& method, const std::string& path,
    const std::string& status, const std::string& authorization, const std::string& body, Entry& entry)
{
    std::lock_guard lock(m_mutex);
    if (method == "POST" && path == "/login") {
        entry["microblog"] = "login";
        if (microblogFormField(body, "client_id").empty() || microblogFormField(body, "client_secret").empty()) {
            entry["refused"] = "no application identity";
            return { 401, "application/json", errorBody("invalid_client"), {} };
        }
        entry["client_id"] = microblogFormField(body, "client_id");
        std::random_device random;
        // The counter goes up before the cookie below reads it, so the first login gives a token
        // starting "mb-1-" and the session cookie "mb_session=1".
        m_token = "mb-" + std::to_string(++m_logins) + "-" + std::to_string(random()) + std::to_string(random());
        return { 200, "application/json",
            nlohmann::json { { "access_token", m_token }, { "expires_in", kTokenLifetime } }.dump(),
            { { "Set-Cookie", "mb_session=" + std::to_string(m_logins) + "; Path=/; HttpOnly" },
                { "Set-Cookie", "mb_device=known; Path=/; Max-Age=31536000" } } };
    }
    if (method == "POST" && path == "/statuses/upload") {
        entry["microblog"] = "post";
        const std::string scheme = kAuthorizationScheme;
        // An empty m_token means that there is no current login, as before the first one and after
        // expireToken. The scheme is compared exactly, including its case and its one space.
        const bool valid = !m_token.empty() && authorization.size() > scheme.size()
            && authorization.compare(0, scheme.size(), scheme) == 0 && authorization.substr(scheme.size()) == m_token;
        if (!valid) {
            entry["refused"] = "no valid login";
            return { 401, "application/json", errorBody("expired_token"), {} };
        }
        entry["text"] = status;
        entry["picture_bytes"] = body.size();
        entry["picture_md5"] = md5Hex(std::string_view(body));
        entry["picture"] = base64(body);
        return { 200, "application/json", nlohmann::json { { "id", m_logins * 1000 + 1 } }.dump(), {} };
    }
    entry["microblog"] = "unknown";
    return { 404, "application/json", errorBody("no such microblog call"), {} };
}

void MicroblogStandIn::expireToken()
{
    std::lock_guard lock(m_mutex);
    m_token.clear();
}

} // namespace tessaly::devserver
