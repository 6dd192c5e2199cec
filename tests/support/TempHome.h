#pragma once

#include "foundation/ApplicationHome.h"

#include <filesystem>
#include <memory>

namespace tessaly::test {

// A fresh application home in a unique temporary folder, installed as the current home for the
// life of the object (typically a test fixture member); the previous home is put back and the
// folder removed at the end.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& root() const { return m_home->root(); }
    ApplicationHome& home() const { return *m_home; }
    std::shared_ptr<ApplicationHome> shared() const { return m_home; }

private:
    std::shared_ptr<ApplicationHome> m_home;
    std::shared_ptr<ApplicationHome> m_previous;
};

} // namespace tessaly::test
