/*
 * Recomputes a request's signature and compares it with the one it carries. verify settles that
 * there is one signature and no repeated name before it calls compute, which picks parameters
 * through isSigned, sorts a copy and hashes it.
 */
#include "RequestSignature.h"

#include "foundation/Md5.h"
#include "foundation/StringUtils.h"

#include <algorithm>

namespace tessaly::devserver {

bool RequestSignature::isSigned(std::string_view name)
{
    return name != kSignatureParameter && name != "locale" && name != "initialAMFRequest";
}

std::string RequestSignature::compute(const QueryParameters& parameters, std::string_view salt)
{
    QueryParameters signedOnes;
    for (const auto& parameter : parameters)
        if (isSigned(parameter.first))
            signedOnes.push_back(parameter);
    std::stable_sort(signedOnes.begin(), signedOnes.end(),
        [](const auto& a, const auto& b) { return compareIgnoringCase(a.first, b.first) < 0; });
    // With b=2, A=1 and the salt "s", the hashed text is "A=1b=2s".
    std::string text;
    for (const auto& [name, value] : signedOnes)
        text += name + "=" + value;
    text += salt;
    return md5Hex(text);
}

bool RequestSignature::verify(const QueryParameters& parameters, std::string_view salt)
{
    const std::string* given = nullptr;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const auto& [name, value] = parameters[i];
        if (name == kSignatureParameter) {
            if (given)
                return false;
            given = &value;
        }
        // Names are compared ignoring case and unsigned ones count too, so "uid" next to "UID"
        // fails before any hash is made.
        for (std::size_t j = i + 1; j < parameters.size(); ++j)
            if (equalsIgnoringCase(name, parameters[j].first))
                return false;
    }
    return given && *given == compute(parameters, salt);
}

} // namespace tessaly::devserver
