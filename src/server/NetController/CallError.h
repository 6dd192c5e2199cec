#pragma once

#include "foundation/Value.h"

#include <string>

namespace tessaly {

// Why a call or a download produced no usable reply: a reply check of the remoting call
// (domain "AMFRemotingCallErrorDomain") or the transport's own failure ("UrlErrorDomain").
struct CallError {
    std::string domain;
    int code = 0;
    std::string description; // never carries the signed query (addresses are masked)
    Value userInfo; // e.g. {"statusCode": 500}

    std::string text() const { return domain + " " + std::to_string(code) + ": " + description; }
};

} // namespace tessaly
