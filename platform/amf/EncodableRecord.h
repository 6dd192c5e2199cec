#pragma once

#include "foundation/Value.h"

#include <string>

namespace tessaly {

class KeyedEncoder;

// A record that sends itself to the server: the encoders write it as a typed object of
// className() whose members are the keys encodeWithCoder() writes, in that order.
class EncodableRecord : public Record {
public:
    virtual std::string className() const = 0;
    virtual void encodeWithCoder(KeyedEncoder& coder) const = 0;
};

} // namespace tessaly
