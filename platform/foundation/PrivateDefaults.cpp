#include "PrivateDefaults.h"

#include "ApplicationHome.h"

namespace tessaly {

namespace fs = std::filesystem;

PrivateDefaults::PrivateDefaults(std::function<fs::path()> file)
    : m_file(std::move(file))
{
}

UserDefaults& PrivateDefaults::store()
{
    ApplicationHome::current();
    if (!m_store || m_generation != ApplicationHome::generation()) {
        const fs::path file = m_file();
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        fs::permissions(file.parent_path(), fs::perms::owner_all, fs::perm_options::replace, ec);
        m_store = std::make_shared<UserDefaults>(file);
        m_generation = ApplicationHome::generation();
    }
    return *m_store;
}

Status PrivateDefaults::save()
{
    UserDefaults& defaults = store();
    Status saved = defaults.synchronize();
    std::error_code ec;
    if (fs::exists(defaults.file(), ec))
        fs::permissions(defaults.file(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    return saved;
}

} // namespace tessaly
