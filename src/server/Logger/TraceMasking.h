#pragma once

#include "foundation/Value.h"

#include <string>
#include <string_view>

namespace tessaly {

// What the trace and the console may say about requests: identifiers and signatures are masked,
// arguments and replies are described by their shape and size, never by their content.

// The address with the values of "mb_sig_nonce", "device_id" and "mb_sig_user" replaced by "***".
std::string maskSensitiveQuery(std::string_view url);

// An identifier of the device or of the player's account as the trace may show it: its first four
// characters and "***" ("***" alone for four characters or fewer).
std::string maskedIdentifier(std::string_view id);

// "object ErrorVO{3}", "dictionary{5}", "array[2]", "string(12 bytes)", "integer", "null".
std::string describeShape(const Value& value);

} // namespace tessaly
