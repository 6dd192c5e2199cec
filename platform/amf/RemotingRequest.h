#pragma once

#include "amf/AmfOptions.h"
#include "amf/RemotingPacket.h"
#include "foundation/Result.h"
#include "foundation/Value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly {

// The request packet of one server call: one body whose target is the command ("null" when
// there is none) and whose response address is "/" and the call's response number, carrying
// the positional arguments; and the named headers, a header set again replacing the earlier
// one in its place. The program-wide response counter belongs to the caller.
class RemotingRequest {
public:
    explicit RemotingRequest(std::string command = {}, Value arguments = Value::array());

    void setCommand(std::string command) { m_command = std::move(command); }
    const std::string& command() const { return m_command; }
    void setArguments(Value arguments) { m_arguments = std::move(arguments); }
    const Value& arguments() const { return m_arguments; }
    void setVersion(std::uint16_t version) { m_version = version; }
    std::uint16_t version() const { return m_version; }

    void setHeader(std::string name, Value value, bool mustUnderstand = false);
    const std::vector<RemotingHeader>& headers() const { return m_headers; }

    RemotingPacket packet(std::int32_t responseNumber) const;
    Result<std::vector<std::uint8_t>> encode(std::int32_t responseNumber, const AmfEncodeOptions& options = {}) const;

private:
    std::string m_command;
    Value m_arguments;
    std::uint16_t m_version = 3;
    std::vector<RemotingHeader> m_headers;
};

} // namespace tessaly
