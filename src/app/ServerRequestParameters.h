#pragma once

#include "foundation/BuildInfo.h"
#include "foundation/Value.h"
#include "server/NetController/IServerParametersSource.h"

#include <string>
#include <string_view>

namespace tessaly {

// The query every game-server call carries: eight parameters that identify the player and the
// device, signed with an MD5 digest over the six identifying pairs (sorted by key) and a salt.
// Rebuilt for every call, so the time stamp and the time zone are always current.
class ServerRequestParameters : public IServerParametersSource {
public:
    static constexpr const char* kDefaultSignatureSalt = "qzvkbwtrhxmgjdlycnfsaoeupi";
    struct Options {
        // The secret of the signature; never logged.
        std::string signatureSalt = kDefaultSignatureSalt;
        // Whether the user-defaults "DebugUDID" replaces the identity; effective only in
        // developer builds.
        bool honourDebugUDID = isDeveloperBuild();

        // "signatureSalt" of the application's settings, when it is a non-empty text.
        static Options fromApplicationSettings(const Value& settings);
    };

    ServerRequestParameters();
    explicit ServerRequestParameters(Options options);

    // The gateway address followed by "?" and the eight pairs sorted by key.
    std::string getParametersURL(std::string_view gatewayURL) override;
    // The eight pairs. "mb_sig_user" holds the stored "FacebookID" as stored (possibly a number).
    Value generateServerParameters() const;
    // The digest of the text-valued pairs: "key=value" sorted by key without separators, then
    // the salt; pairs of other kinds are left out.
    std::string generateSignature(const Value& parameters) const;
    // Lower-case hex MD5 of the text up to its first zero byte.
    static std::string md5HexDigest(std::string_view text);

    bool honoursDebugUDID() const { return m_options.honourDebugUDID && isDeveloperBuild(); }

private:
    Options m_options;
};

} // namespace tessaly
