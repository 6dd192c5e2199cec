#pragma once

#include "foundation/RunLoop.h"

#include <cstdint>
#include <functional>

namespace tessaly {

// The low-memory warning a desktop does not send: every `interval` seconds of the loop's clock the
// process's resident size is read, and going over `limitBytes` warns the application once
// (Application::receiveMemoryWarning); it warns again only after falling below. A limit of 0
// never warns.
class MemoryWarningSource {
public:
    using ResidentSize = std::function<std::uint64_t()>;

    MemoryWarningSource(
        RunLoop& loop, std::uint64_t limitBytes, double interval = kDefaultInterval, ResidentSize resident = {});
    ~MemoryWarningSource();
    MemoryWarningSource(const MemoryWarningSource&) = delete;
    MemoryWarningSource& operator=(const MemoryWarningSource&) = delete;

    std::uint64_t limit() const { return m_limit; }
    std::size_t warningsSent() const { return m_warnings; }

    static constexpr double kDefaultInterval = 5;

private:
    void check();

    std::uint64_t m_limit;
    ResidentSize m_resident;
    TimerRef m_timer;
    bool m_over = false;
    std::size_t m_warnings = 0;
};

} // namespace tessaly
