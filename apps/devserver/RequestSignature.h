#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaly::devserver {

using QueryParameters = std::vector<std::pair<std::string, std::string>>;

// The signature the client puts in "mb_sig_nonce": the MD5, in lower-case hex, of every other
// signed parameter written as name=value with no separator, names sorted ignoring case, followed
// by the salt. "locale" and the network controller's "initialAMFRequest" are not signed.
class RequestSignature {
public:
    static constexpr std::string_view kSignatureParameter = "mb_sig_nonce";

    static bool isSigned(std::string_view name);
    static std::string compute(const QueryParameters& parameters, std::string_view salt);
    // False for a missing signature and for a signed name given twice (ambiguous).
    static bool verify(const QueryParameters& parameters, std::string_view salt);
};

} // namespace tessaly::devserver
