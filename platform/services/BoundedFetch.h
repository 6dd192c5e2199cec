#pragma once

#include "foundation/UrlRequest.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tessaly {

// What a local service answered: its status, its content type and the whole body.
struct FetchedAnswer {
    int status = 0;
    std::string contentType;
    std::string body;
};

// One request to a local service through the shared URL session, its whole answer handed on once
// it has arrived. A body that grows past `limit` bytes is not kept: the fetch fails. With an
// `owner`, neither handler runs once it has gone. `unreachable` is the failure's text when the
// session gives none.
void fetchBounded(UrlRequest request, std::size_t limit, std::function<void(FetchedAnswer)> done,
    std::function<void(const std::string&)> failed, std::string unreachable,
    std::optional<std::weak_ptr<const void>> owner = std::nullopt);

} // namespace tessaly
