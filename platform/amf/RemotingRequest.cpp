/*
 * Holds a call's command, arguments and headers, and builds a new packet from them each time one
 * is asked for. The response number is passed in and not stored, so one request can be encoded
 * again under another number.
 */
#include "amf/RemotingRequest.h"

namespace tessaly {

RemotingRequest::RemotingRequest(std::string command, Value arguments)
    : m_command(std::move(command))
    , m_arguments(std::move(arguments))
{
}

void RemotingRequest::setHeader(std::string name, Value value, bool mustUnderstand)
{
    // Names are compared exactly, so m_headers holds at most one entry per name.
    for (auto& header : m_headers) {
        if (header.name == name) {
            header.value = std::move(value);
            header.mustUnderstand = mustUnderstand;
            return;
        }
    }
    m_headers.push_back(RemotingHeader { std::move(name), mustUnderstand, std::move(value) });
}

RemotingPacket RemotingRequest::packet(std::int32_t responseNumber) const
{
    RemotingPacket packet;
    packet.version = m_version;
    packet.headers = m_headers;
    packet.bodies.push_back(RemotingBody {
        m_command.empty() ? std::string("null") : m_command,
        "/" + std::to_string(responseNumber),
        m_arguments,
    });
    return packet;
}

Result<std::vector<std::uint8_t>> RemotingRequest::encode(
    std::int32_t responseNumber, const AmfEncodeOptions& options) const
{
    return packet(responseNumber).write(options);
}

} // namespace tessaly
