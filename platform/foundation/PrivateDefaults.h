#pragma once

#include "Result.h"
#include "UserDefaults.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

namespace tessaly {

// Defaults that hold a secret (a login's token): a defaults-format file in a folder only the owner
// may enter, the file itself readable only by the owner. The file is named by the current
// application home; after a new home is installed the next use opens that home's file.
class PrivateDefaults {
public:
    explicit PrivateDefaults(std::function<std::filesystem::path()> file);

    UserDefaults& store();
    // Writes the changes, then makes sure the file is the owner's alone.
    Status save();

private:
    std::function<std::filesystem::path()> m_file;
    std::shared_ptr<UserDefaults> m_store;
    std::uint64_t m_generation = 0;
};

} // namespace tessaly
