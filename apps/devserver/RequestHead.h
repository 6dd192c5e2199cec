#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaly::devserver {

// What a request head may hold: no content key or route is longer than the path's bound, and the
// others keep what one connection's head costs within a few pages (libmicrohttpd holds it whole).
struct RequestHeadLimits {
    std::size_t requestLineBytes = 8192;
    std::size_t pathBytes = 1024;
    std::size_t headerLineBytes = 8192;
    std::size_t headerCount = 64;
    std::size_t headBytes = 32768;
};

// Why a head was refused: the status to answer (414 for a request line or a path past its bound,
// 400 for anything else) and the reason, one line of text.
struct HeadRefusal {
    int status = 400;
    std::string reason;
};

// Reads a request head from the bytes as they arrive and judges each line as soon as it ends (a
// line past its bound as soon as it passes it), before anything parses, decodes or routes it:
// one request line "METHOD /target HTTP/1.x" of printable ASCII whose path's %-escapes are whole,
// then header lines "Name: value" without control characters, every line ending in CRLF, up to a
// blank line.
class RequestHeadScanner {
public:
    enum class State { Reading, Complete, Refused };

    explicit RequestHeadScanner(RequestHeadLimits limits = {});

    // Takes the next bytes received; bytes past a complete head are kept as they are (the body's
    // start) and not judged.
    State feed(std::string_view bytes);
    State state() const { return m_state; }
    const HeadRefusal& refusal() const { return m_refusal; }
    // Everything fed so far: the head, then whatever of the body came with it.
    const std::string& bytes() const { return m_bytes; }
    // The start of the request line as received, for the log (at most `maxBytes`).
    std::string_view requestLineStart(std::size_t maxBytes) const;

private:
    State refuse(int status, std::string reason);
    bool judgeRequestLine(std::string_view line);
    bool judgeHeaderLine(std::string_view line);

    RequestHeadLimits m_limits;
    State m_state = State::Reading;
    HeadRefusal m_refusal;
    std::string m_bytes;
    std::size_t m_lineStart = 0;
    std::size_t m_lines = 0;
};

} // namespace tessaly::devserver
